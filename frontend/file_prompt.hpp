// The line where the send command takes its file names: names between blanks, a backslash
// keeping a blank or a backslash inside a name; Backspace, Ctrl-U, and Tab completing the
// name being typed against the files of its directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::frontend {

class FilePrompt {
  public:
    void clear();
    void type(char c) { text_ += c; }
    void backspace();
    const std::string& text() const { return text_; }
    // The names typed, backslashes undone.
    std::vector<std::string> names() const;
    // Completes the last name against `base` (the directory relative names start in): the
    // whole name when one file matches (a directory with a '/', a file with a blank after
    // it), else as far as every match agrees. Returns the matches, sorted.
    std::vector<std::string> complete(const std::filesystem::path& base);

  private:
    std::string text_;
};

// A name as the prompt shows it: blanks and backslashes behind a backslash.
std::string quoted_name(std::string_view name);

} // namespace nelmo::frontend
