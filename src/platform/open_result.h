// What building a part of a platform gives: the part, or the one line that
// says why there is none, to be shown to the user as it stands. The caller
// must look at it before use.
#pragma once

#include <cassert>
#include <concepts>
#include <memory>
#include <string>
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

 private:
  template <typename>
  friend class OpenResult;

  explicit OpenResult(std::string why) : refusal_(std::move(why)) {}

  std::unique_ptr<T> part_;
  std::string refusal_;
};

}  // namespace vornellumbrik::platform
