# bash completion for nelmo. The options, their values and the words a LINE may be (line
# kinds, profiles of the configuration file, serial devices and their identities) are asked
# of nelmo itself (nelmo --complete options|lines), so they are those of the nelmo run.

# The command as typed, with a leading ~/ expanded (bash gives it unexpanded).
_nelmo_command() {
    local command=${COMP_WORDS[0]}
    [[ $command == "~/"* ]] && command=$HOME/${command#"~/"}
    printf '%s' "$command"
}

# Reads the option table into the caller's arrays: the kind, values and value name of each
# form (-b and --baud alike), and every form in the table's order.
_nelmo_read_options() {
    local forms value kind choices use summary form
    while IFS=$'\t' read -r forms value kind choices use summary; do
        for form in $forms; do
            option_forms+=("$form")
            option_kind[$form]=$kind
            option_value[$form]=$value
            option_use[$form]=$use
            [[ $choices != - ]] && option_choices[$form]=$choices
        done
    done < <("$1" --complete options 2>/dev/null </dev/null)
}

# The option a word names: a form of the table, or a prefix of exactly one long form.
_nelmo_option() {
    local word=$1 form found=
    if [[ -n ${option_kind[$word]-} ]]; then
        printf '%s' "$word"
        return
    fi
    [[ $word == --?* ]] || return
    for form in "${option_forms[@]}"; do
        [[ $form == "$word"* ]] || continue
        [[ -n $found ]] && return
        found=$form
    done
    printf '%s' "$found"
}

# Whether `word` (an option word of the command line) leaves the next word as its value:
# --baud, a prefix of it, or -b alone or at the end of a group of letters (-qb).
_nelmo_wants_value() {
    local word=$1 option at
    [[ $word == --*=* ]] && return 1
    if [[ $word == --* ]]; then
        option=$(_nelmo_option "$word")
        [[ -n $option && ${option_kind[$option]} != none ]]
        return
    fi
    [[ $word == -?* ]] || return 1
    for ((at = 1; at < ${#word}; at++)); do
        option=-${word:at:1}
        [[ ${option_kind[$option]-none} == none ]] && continue
        ((at == ${#word} - 1))
        return
    done
    return 1
}

# The values of `option` that start with `partial`, each after `head` (--baud= or X=).
_nelmo_values() {
    local option=$1 partial=$2 head=$3 candidate
    local -a found=()
    if [[ -n ${option_choices[$option]-} ]]; then
        mapfile -t found < <(compgen -W "${option_choices[$option]}" -- "$partial")
    else
        case ${option_kind[$option]} in
        line)
            _nelmo_lines "$partial" "$head"
            return
            ;;
        file)
            compopt -o filenames 2>/dev/null
            mapfile -t found < <(compgen -f -- "$partial")
            ;;
        directory)
            compopt -o filenames 2>/dev/null
            # --drive X=DIR: the directory after the letter.
            if [[ ${option_value[$option]} == *=* && $partial == *=* ]]; then
                head+=${partial%%=*}=
                partial=${partial#*=}
            fi
            mapfile -t found < <(compgen -d -- "$partial")
            ;;
        esac
    fi
    for candidate in "${found[@]}"; do
        COMPREPLY+=("$head$candidate")
    done
}

# The words a LINE may be that start with `partial`, each after `head`; the profiles too when
# `profiles` is given (in place of a LINE, not as an option's value).
_nelmo_lines() {
    local partial=$1 head=$2 profiles=${3-} kind word about rest
    local -a found=()
    case $partial in
    exec:*)
        mapfile -t found < <(compgen -c -- "${partial#exec:}" | sort -u)
        head+=exec:
        ;;
    tcp:* | telnet:* | rfc2217:*)
        rest=${partial#*:}
        head+=${partial%%:*}:
        [[ $rest == *:* ]] && return
        mapfile -t found < <(compgen -A hostname -S : -- "$rest")
        compopt -o nospace 2>/dev/null
        ;;
    */* | .* | "~"*)
        compopt -o filenames 2>/dev/null
        mapfile -t found < <(compgen -f -- "$partial")
        ;;
    *)
        while IFS=$'\t' read -r kind word about; do
            [[ $kind == profile && -z $profiles ]] && continue
            [[ $word == "$partial"* ]] && found+=("$word")
        done < <("$(_nelmo_command)" --complete lines 2>/dev/null </dev/null)
        if ((${#found[@]} == 0)) && [[ -n $partial ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t found < <(compgen -f -- "$partial")
        fi
        # A kind of line (exec:) goes on with what it names.
        ((${#found[@]} == 1)) && [[ ${found[0]} == *: ]] && compopt -o nospace 2>/dev/null
        ;;
    esac
    for word in "${found[@]}"; do
        COMPREPLY+=("$head$word")
    done
}

# Sets `dashes` when the words before the one completed hold `--`, `operand` when they hold
# the LINE or PROFILE (any word after `--` is one), and `alone` when they hold an option that
# ends the program by itself (--help).
_nelmo_scan() {
    local at word option
    for ((at = 1; at < ${#words[@]}; at++)); do
        word=${words[at]}
        if ((dashes)); then
            operand=1
        elif [[ $word == -- ]]; then
            dashes=1
        elif [[ $word == -?* ]]; then
            option=$(_nelmo_option "${word%%=*}")
            [[ -n $option && ${option_use[$option]} == alone ]] && alone=1
            _nelmo_wants_value "$word" && ((at++))
        else
            operand=1
        fi
    done
}

# bash also splits words at the characters of COMP_WORDBREAKS (':' and '=' among them) and
# replaces only what follows the last of them: the replies lose what comes before.
_nelmo_trim_breaks() {
    local cur=$1 at head=
    for ((at = ${#cur} - 1; at >= 0; at--)); do
        if [[ ${COMP_WORDBREAKS-} == *"${cur:at:1}"* ]]; then
            head=${cur:0:at+1}
            break
        fi
    done
    [[ -n $head ]] && COMPREPLY=("${COMPREPLY[@]#"$head"}")
}

_nelmo() {
    COMPREPLY=()
    # The words up to the cursor split at blanks only, as nelmo will get them.
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:blank:]]}
    local -a words
    read -ra words <<<"${line%"$cur"}"
    local prev=${words[${#words[@]} - 1]}
    local command option
    command=$(_nelmo_command)
    local -a option_forms=()
    local -A option_kind=() option_value=() option_choices=() option_use=()
    _nelmo_read_options "$command"
    local dashes=0 operand=0 alone=0
    _nelmo_scan

    if ((alone)); then
        return
    elif ((dashes)); then
        ((operand)) || _nelmo_lines "$cur" "" profiles
    elif ((${#words[@]} > 1)) && _nelmo_wants_value "$prev"; then
        if [[ $prev == --* ]]; then option=$(_nelmo_option "$prev"); else option=-${prev: -1}; fi
        _nelmo_values "$option" "$cur" ""
    elif [[ $cur == --*=* ]]; then
        option=$(_nelmo_option "${cur%%=*}")
        [[ -n $option && ${option_kind[$option]} != none ]] &&
            _nelmo_values "$option" "${cur#*=}" "${cur%%=*}="
    elif [[ $cur == -* ]]; then
        local -a forms=()
        if [[ $cur == --* ]]; then
            for option in "${option_forms[@]}"; do [[ $option == --* ]] && forms+=("$option"); done
        else
            forms=("${option_forms[@]}")
        fi
        mapfile -t COMPREPLY < <(compgen -W "${forms[*]}" -- "$cur")
    elif ! ((operand)); then
        _nelmo_lines "$cur" "" profiles
    fi
    _nelmo_trim_breaks "$cur"
}

complete -F _nelmo nelmo
