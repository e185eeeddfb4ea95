// The DOS environment of the command interpreter: NAME=value strings, names
// in upper case, in the order they were set (DOS moves a changed variable to
// the end), as SET lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

class Environment {
  public:
    // The value of a variable; empty when it is not set.
    std::string Get(std::string_view name) const;
    // Sets a variable (the name is upper-cased); an empty value removes it.
    void Set(std::string_view name, std::string_view value);
    // "NAME=value" strings, for SET and for the programs it starts.
    const std::vector<std::string>& Strings() const { return vars_; }

  private:
    std::vector<std::string> vars_;
};

} // namespace shell
