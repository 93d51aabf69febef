// FormatMessage's text of an error code, trimmed to go inside a line.
#include "platform/win32/system_error_text.h"

namespace vornellumbrik::platform {

std::string systemErrorText(DWORD error) {
  char* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast; inserts such
  // as %1 stay as they are, since no arguments are passed.
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  // message already holds its own copy.
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  // A text trimmed down to nothing also falls back to the number.
  return message.empty() ? "error " + std::to_string(error) : message;
}

}  // namespace vornellumbrik::platform
