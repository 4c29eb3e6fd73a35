# zsh's completion of nelmo, typed into an interactive zsh on a pseudo-terminal:
# `zsh -f completion_zsh.zsh COMPLETIONS_DIR [LINE SHOWN NOT_SHOWN]...`. For each LINE, Ctrl-T
# lists what completes it and then shows a mark (the list drawn first, as zle draws a message
# in its place); every word of SHOWN must be in what came up to the mark, NOT_SHOWN must not
# (nor be in the LINE before, which zle redraws as it clears it).
zmodload zsh/zpty
completions=$1
shift
zpty nelmo zsh -f -i
zpty -w nelmo "bindkey -e; LISTMAX=1000; PS1='%% '; fpath=($completions \$fpath)
  autoload -Uz compinit; compinit -u -D
  list-and-mark() { zle list-choices; zle -R; zle -M LISTED-\$((6 * 7)) }
  zle -N list-and-mark; bindkey '^T' list-and-mark; print READY-\$((6 * 7))"
zpty -r -m nelmo out '*READY-42*'

integer failures=0
while (( $# >= 3 )); do
  typed=$1 shown=$2 not_shown=$3
  shift 3
  zpty -w -n nelmo "$typed"$'\C-t'
  zpty -r -m nelmo out '*LISTED-42*'
  zpty -w -n nelmo $'\C-u'
  for word in ${=shown}; do
    if [[ $out != *"$word"* ]]; then
      print -r -- "'$typed': '$word' not listed in: $out" >&2
      (( failures++ ))
    fi
  done
  if [[ $out == *"$not_shown"* ]]; then
    print -r -- "'$typed': '$not_shown' listed in: $out" >&2
    (( failures++ ))
  fi
done
zpty -d nelmo
(( failures == 0 ))
