// The print spooler's document: open the default printer, start a document
// and a page, write, end them.
#include "platform/win32/spooler_printer.h"

#include <winspool.h>

#include <vector>

#include "charset/code_page_866.h"

namespace vornellumbrik::platform {
namespace {

// The default printer's name; empty when there is none.
std::wstring defaultPrinter() {
  // The first call only asks for the length, in characters with the closing null; a size still 0
  // means there is no name to fetch.
  DWORD size = 0;
  ::GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::vector<wchar_t> name(size);
  if (::GetDefaultPrinterW(name.data(), &size) == 0) return {};
  // Built from the pointer, so the string stops at the null that size counts.
  return std::wstring(name.data());
}

}  // namespace

SpoolerPrinter::~SpoolerPrinter() {
  finishJob();
}

// Goes by way of UTF-16: byte 80h becomes U+0410, which is C0h where the ANSI code page is 1251.
std::string SpoolerPrinter::ansiText(std::span<const std::uint8_t> bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (const std::uint8_t b : bytes) {
    // The control bytes stay printer controls, not pictures.
    wide.push_back(b < 0x20 || b == 0x7F ? static_cast<wchar_t>(b)
                                         : static_cast<wchar_t>(unicodeFromCodePage866(b)));
  }
  // WideCharToMultiByte takes a length of 0 as an error.
  if (wide.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
  }
  return text;
}

bool SpoolerPrinter::startJob() {
  std::wstring name = defaultPrinter();
  if (name.empty() || ::OpenPrinterW(name.data(), &printer_, nullptr) == 0) {
    // Null after every failure, since writePrinter and finishJob take a non-null handle for an
    // open job.
    printer_ = nullptr;
    return false;
  }
  wchar_t document[] = L"Vornellumbrik";
  wchar_t dataType[] = L"TEXT";
  DOC_INFO_1W info{document, nullptr, dataType};
  if (::StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
    ::ClosePrinter(printer_);
    printer_ = nullptr;
    return false;
  }
  inDocument_ = true;
  ::StartPagePrinter(printer_);
  return true;
}

bool SpoolerPrinter::writePrinter(std::span<const std::uint8_t> bytes) {
  // finishJob leaves the handle null, so the next write after it opens a new document.
  if (printer_ == nullptr && !startJob()) return false;
  std::string text = ansiText(bytes);
  DWORD written = 0;
  // A short write counts as a failure too; the job is closed, so a later write starts afresh.
  if (!text.empty() &&
      (::WritePrinter(printer_, text.data(), static_cast<DWORD>(text.size()), &written) == 0 ||
       written != text.size())) {
    finishJob();
    return false;
  }
  return true;
}

void SpoolerPrinter::finishJob() {
  if (printer_ == nullptr) return;
  // Page, document and handle are ended in the reverse of the order startJob opened them.
  if (inDocument_) {
    ::EndPagePrinter(printer_);
    ::EndDocPrinter(printer_);
    inDocument_ = false;
  }
  ::ClosePrinter(printer_);
  printer_ = nullptr;
}

}  // namespace vornellumbrik::platform
