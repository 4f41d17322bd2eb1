#pragma once
#include <stdexcept>
#include <string>

namespace pelorin {

// An error that reaches the user: its message (code page 1254) is shown as is
// in the program's error box, or printed by the command-line tool.
class PelorinError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace pelorin
