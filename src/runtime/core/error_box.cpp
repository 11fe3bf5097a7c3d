/*
 * Builds the failure text, reports it on stderr and, where possible, in a box, then ends the
 * process.
 */
#include "runtime/core/error_box.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/base/decimal_text.h"
#include "runtime/core/runtime.h"

namespace rt {

std::string RuntimeErrorText(std::string_view message) {
  std::string text = "运行时出错!\n\n错误信息：";
  text += message;
  text += '\n';
  return text;
}

std::string AllocationFailureMessage(std::size_t bytes) {
  std::string text = "分配 ";
  text += IntToText(bytes);
  text += " 字节内存失败!";
  return text;
}

void FailWithRuntimeError(Runtime* runtime, std::string_view message) {
  std::string text = RuntimeErrorText(message);
  // Written and flushed before the box opens, so the text is out even while the box waits.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  // Off the main thread, stderr is the only report.
  if (runtime != nullptr && !runtime->virtualTime() && runtime->IsMainThread()) {
    runtime->ShowMessageBox(text);
  }
  std::exit(255);
}

}  // namespace rt
