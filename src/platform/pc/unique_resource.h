// The one shape of an owner of a system resource named by a plain value: a
// POSIX descriptor, a Win32 handle. Move-only; the destructor closes what it
// owns, once, and a close is never retried. `Traits` says what the value is:
//
//   struct Traits {
//     using Value = ...;
//     static Value none();              // owns nothing
//     static Value normal(Value value); // a failed call's result made none()
//     static void close(Value value);   // never called with none()
//   };
//
// FileDescriptor (posix/) and OwnedHandle (win32/) are this owner.
#pragma once

#include <utility>

namespace vornellumbrik::platform {

template <typename Traits>
class UniqueResource {
 public:
  using Value = typename Traits::Value;

  UniqueResource() = default;
  // Owns `value` from now on; a failed call's result owns nothing, so that a
  // call's result can be taken as it comes.
  explicit UniqueResource(Value value) noexcept : value_(Traits::normal(value)) {}
  ~UniqueResource() { reset(); }
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;

  // The value, or none(); it stays owned.
  Value get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != Traits::none(); }

  // Gives the value up without closing it; owns nothing afterwards.
  Value release() noexcept { return std::exchange(value_, Traits::none()); }
  // Closes what is owned (if anything), then owns `value`.
  void reset(Value value = Traits::none()) noexcept {
    const Value closing = std::exchange(value_, Traits::normal(value));
    if (closing != Traits::none() && closing != value_) Traits::close(closing);
  }

 private:
  Value value_ = Traits::none();
};

}  // namespace vornellumbrik::platform
