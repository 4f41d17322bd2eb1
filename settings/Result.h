#pragma once
// What a step below the user-facing errors gives back when it can fail: its
// value, or the text that says why there is none (UTF-8 or code page 1254,
// as the step's own texts are). A caller tests it as it tests an optional,
// and reads the reason with Error(); a step with no value to give back
// returns Outcome.
#include <optional>
#include <string>
#include <utility>

namespace pelorin {

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    static Result Failure(std::string why) {
        Result result;
        result.error_ = std::move(why);
        return result;
    }

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T value_or(T other) const& { return value_ ? *value_ : std::move(other); }
    // Why there is no value; empty on a success.
    const std::string& Error() const { return error_; }
    // A success with `value`.
    friend bool operator==(const Result& result, const T& value) {
        return result.value_ && *result.value_ == value;
    }

  private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

struct Done {};
using Outcome = Result<Done>;

}  // namespace pelorin
