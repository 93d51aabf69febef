// What building a part of a platform gives: the part, or the one line that
// says why there is none, to be shown to the user as it stands. The caller
// must look at it before use. This is the platform's one way to say that
// something cannot be built: no part's constructor fails, and nothing is
// thrown for it.
#pragma once

#include <cassert>
#include <concepts>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace vornellumbrik::platform {

template <typename T>
class [[nodiscard]] OpenResult {
 public:
  // A part that was built (never null).
  explicit OpenResult(std::unique_ptr<T> part) : part_(std::move(part)) {
    assert(part_ != nullptr);
  }
  // No part: `why` says what is missing or wrong.
  static OpenResult refused(std::string why) { return OpenResult(std::move(why)); }
  // The result of building a part of a more particular kind, as one of this
  // kind (a machine of one platform as a machine).
  template <std::derived_from<T> U>
  OpenResult(OpenResult<U>&& other)  // NOLINT(google-explicit-constructor)
      : part_(std::move(other.part_)), refusal_(std::move(other.refusal_)) {}

  explicit operator bool() const { return part_ != nullptr; }
  T& operator*() const {
    assert(part_ != nullptr);
    return *part_;
  }
  T* operator->() const { return &**this; }
  const std::string& refusal() const { return refusal_; }
  // The part, the caller's from now on (the result holds nothing after).
  std::unique_ptr<T> take() && {
    assert(part_ != nullptr);
    return std::move(part_);
  }

 private:
  template <typename>
  friend class OpenResult;

  explicit OpenResult(std::string why) : refusal_(std::move(why)) {}

  std::unique_ptr<T> part_;
  std::string refusal_;
};

// A part put together from parts already opened, by `build` (which returns
// it in a unique_ptr). Such a construction cannot fail but where the
// standard library throws: a thread that cannot be started
// (std::system_error), which is a refusal too.
template <typename T, typename Build>
OpenResult<T> assemble(Build&& build) {
  try {
    return OpenResult<T>(std::forward<Build>(build)());
  } catch (const std::system_error& e) {
    return OpenResult<T>::refused("cannot start a thread: " + e.code().message());
  }
}

}  // namespace vornellumbrik::platform
