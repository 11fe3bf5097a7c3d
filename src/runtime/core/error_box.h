// The run-time error box: the one way the platform reports a fatal failure.
//
// The text is "运行时出错!", two line breaks, "错误信息：", the message and a line break. It is
// written to stderr and shown in a message box (not on a virtual-clock backend, where nothing
// would answer it); then the program ends with exit status 255.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

class Runtime;

// The box's full text for a message.
std::string RuntimeErrorText(std::string_view message);
// The message of a failed allocation: "分配 <bytes> 字节内存失败!".
std::string AllocationFailureMessage(std::size_t bytes);

// Shows the error (stderr, then a box when runtime is given and has a real backend) and exits
// with status 255. Main thread.
[[noreturn]] void FailWithRuntimeError(Runtime* runtime, std::string_view message);

}  // namespace rt
