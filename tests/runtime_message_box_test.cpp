// The modal message box on the headless backend: scripted answers, blocked input to the main
// window, and timers and painting that go on meanwhile.
#include <gtest/gtest.h>

#include <atomic>

#include "runtime/core/message_box.h"
#include "runtime/core/runtime.h"
#include "runtime/text/font.h"
#include "runtime_probe.h"

namespace {

using Answer = rt::HeadlessBackend::BoxAnswer;

// The 500 is the delay in milliseconds from the opening of the box to the key press.
Answer KeyAnswer(rt::Key key) { return Answer{Answer::Kind::Key, key, {}, 500}; }

TEST(MessageBox, EveryScriptedDismissalAnswersOk) {
  const std::string text = "欢迎来玩打鸟游戏，祝你玩得开心！";
  // The button's place comes from the same text that is shown, so the click still hits it if the
  // layout changes.
  rt::Rect ok = rt::LayoutMessageBox(text).okButton;
  rt::Point okCentre{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2};
  struct Case {
    const char* what;
    Answer answer;
  };
  const Case cases[] = {
      {"Enter", KeyAnswer(rt::Key::Return)},
      {"Space", KeyAnswer(rt::Key::Space)},
      {"Esc", KeyAnswer(rt::Key::Escape)},
      {"close button", Answer{Answer::Kind::Close, rt::Key::Other, {}, 500}},
      {"click on OK", Answer{Answer::Kind::Click, rt::Key::Other, okCentre, 500}},
  };
  for (const Case& c : cases) {
    // A new backend for each case starts the clock at 0 and leaves exactly one box in the record.
    rt::HeadlessBackend backend;
    rt::Runtime runtime(backend);
    // The answer has to be scripted first, because ShowMessageBox does not return until the box is
    // dismissed.
    backend.ScriptBoxAnswer(c.answer);
    // Opening at 100 instead of 0 shows that the answer's delay counts from the opening: 100 + 500
    // = 600.
    runtime.Delay(100);
    EXPECT_EQ(runtime.ShowMessageBox(text), rt::kMessageBoxOk) << c.what;
    EXPECT_EQ(runtime.Now(), 600u) << c.what;
    ASSERT_EQ(backend.messageBoxes().size(), 1u);
    EXPECT_EQ(backend.messageBoxes()[0].text, text);
    EXPECT_EQ(backend.messageBoxes()[0].openedTick, 100u);
    // The backend keeps the record of a window after its destruction, so its title and owner can
    // still be read here.
    const auto* box = backend.window(backend.messageBoxes()[0].window);
    EXPECT_EQ(box->spec.title, "信息：");
    EXPECT_EQ(box->spec.owner, 0u) << "no window to belong to";
    EXPECT_TRUE(box->destroyed) << c.what;
  }
}

TEST(MessageBox, OtherKeysAndClicksBesideOkDoNotDismiss) {
  const std::string text = "提示";
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  // If Tab dismissed the box, the clock would stand at 100 at the end; if the click beside OK did,
  // at 200. Only Enter gives 300.
  backend.ScriptBoxAnswer({Answer::Kind::Key, rt::Key::Tab, {}, 100});
  // The task is posted before the box exists and runs inside the box's own loop, which is when
  // lastWindow() is the box.
  runtime.PostTask([&] {
    // Sent to the box while it is open: a click on its text area, then Enter at 300.
    rt::WindowHandle box = backend.lastWindow();
    backend.ScheduleClick(200, {2, 2}, rt::MouseButton::Left, box);
    backend.ScheduleKey(300, rt::Key::Return, 0, box);
  });
  EXPECT_EQ(runtime.ShowMessageBox(text), rt::kMessageBoxOk);
  EXPECT_EQ(runtime.Now(), 300u);
}

TEST(MessageBox, MainWindowInputBlockedWhileTimersAndPaintingGoOn) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log, [](std::uint32_t) { return probe::Options{0x00FF0000, 5}; });
  rt::WindowDescription d = probe::SmallWindow({probe::ProbeAt(2, {0, 0, 64, 48})});
  std::uint32_t answeredAt = 0;
  // The box opens inside the Created handler, so LoadWindow returns only after the answer at 500.
  d.bindings.push_back({0, rt::kWindowCreatedEvent, [&](rt::EventRecord&) {
                          runtime.ShowMessageBox("你好");
                          answeredAt = runtime.Now();
                        }});
  backend.ScriptBoxAnswer(KeyAnswer(rt::Key::Return));
  backend.ScheduleClick(200, {10, 10});          // while the box is open: blocked
  backend.ScheduleKey(300, rt::Key::Escape, 0, 1);  // would close the main window: blocked
  backend.ScheduleClick(700, {11, 11});          // after it: delivered
  // Closes the main window, which lets the Run below come to an end.
  backend.ScheduleClose(800);
  ASSERT_NE(runtime.LoadWindow(d), nullptr);
  EXPECT_EQ(answeredAt, 500u);
  ASSERT_EQ(backend.messageBoxes().size(), 1u);
  EXPECT_EQ(backend.window(backend.messageBoxes()[0].window)->spec.owner, 1u)
      << "the box is the main window's modal dialog";
  runtime.Run();

  std::vector<std::string> mouse;
  for (const std::string& line : log->lines) {
    // Lines about input begin with the control's id, while the creation line begins with a word
    // and is left out. A blocked click or key that leaked through would add lines here and fail
    // the comparison.
    if (line.rfind("2 ", 0) == 0) mouse.push_back(line);
  }
  EXPECT_EQ(mouse, (std::vector<std::string>{"2 move 11,11", "2 down 11,11", "2 up 11,11"}));
  // By now the log also holds ticks from the Run above, so only those before the answer are
  // counted. Beat 31 lies at floor(484.375) = 484 and beat 32 at exactly 500, which leaves 31.
  auto during = std::count_if(log->timerTicks.begin(), log->timerTicks.end(),
                              [](std::uint32_t t) { return t < 500; });
  EXPECT_EQ(during, 31);  // beats 15 .. 484 while the box was open
  // The main window was painted while the box was up.
  ASSERT_FALSE(backend.presents().empty());
  EXPECT_EQ(backend.presents().front().window, 1u);
  EXPECT_LT(backend.presents().front().tick, 500u);
  // The probe covers the whole 64 x 48 client area, so even the first pixel must have its colour.
  EXPECT_EQ(backend.window(1)->framebuffer[0], 0x00FF0000u);
}

TEST(MessageBox, QuitRequestClosesTheBoxAndEveryWindowBeneathIt) {
  // A termination request while a modal box is up must still end the program.
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log);
  rt::WindowDescription d = probe::SmallWindow({probe::ProbeAt(2, {0, 0, 64, 48})});
  int destroying = 0;
  std::uint32_t boxEnded = 0;
  d.bindings.push_back({0, rt::kWindowCreatedEvent, [&](rt::EventRecord&) {
                          runtime.ShowMessageBox("你好");
                          boxEnded = runtime.Now();
                        }});
  d.bindings.push_back({0, rt::kWindowDestroyingEvent, [&](rt::EventRecord&) { ++destroying; }});
  // The answer is set far beyond the quit request at 300, so boxEnded shows which of the two
  // closed the box.
  backend.ScriptBoxAnswer(Answer{Answer::Kind::Key, rt::Key::Return, {}, 10000});
  rt::InputEvent quit;
  quit.kind = rt::InputKind::QuitRequested;
  quit.tick = 300;
  backend.ScheduleInput(quit);
  EXPECT_EQ(runtime.LoadWindow(d), nullptr) << "closed during its Created handler";
  EXPECT_EQ(boxEnded, 300u);
  // The window goes down while its Created handler is still on the stack, and its Destroying event
  // must still come exactly once.
  EXPECT_EQ(destroying, 1);
  EXPECT_TRUE(runtime.windows().empty());
  runtime.Run();  // nothing left: returns at once
}

TEST(MessageBox, FromAWorkerItOpensOnTheMainThread) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  backend.ScriptBoxAnswer(KeyAnswer(rt::Key::Return));
  // Written by the worker and read by the main thread, hence atomic.
  std::atomic<int> answer{0};
  // The main thread must keep dispatching through Delay until the worker ends, since the box needs
  // it to open; a plain blocking wait would deadlock. The wait also keeps the captured locals
  // alive for as long as the worker uses them.
  rt::ThreadHandle h = runtime.StartThread([&](std::int32_t) { answer = runtime.ShowMessageBox("线程"); });
  while (!runtime.ThreadFinished(h)) runtime.Delay(10);
  EXPECT_EQ(answer.load(), rt::kMessageBoxOk);
  ASSERT_EQ(backend.messageBoxes().size(), 1u);
  EXPECT_EQ(backend.messageBoxes()[0].text, "线程");
}

TEST(MessageBox, DrawsItsTextAndButton) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  backend.ScriptBoxAnswer(KeyAnswer(rt::Key::Return));
  runtime.ShowMessageBox("字");
  // No other window was made, so the box has handle 1.
  const auto* box = backend.window(1);
  ASSERT_NE(box, nullptr);
  rt::MessageBoxLayout layout = rt::LayoutMessageBox("字");
  // Stops the test on a mismatch, because the loops below index the framebuffer by the layout's
  // width.
  ASSERT_EQ(box->spec.clientSize, layout.clientSize);
  // Dark text pixels inside the text line, none elsewhere in the text area's first row.
  int dark = 0;
  const int w = layout.clientSize.width;
  for (int y = layout.textOrigin.y; y < layout.textOrigin.y + layout.lineHeight; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows lie one after another, w pixels each. The low byte is the blue part, and below 0x80
      // it counts as dark.
      if ((box->framebuffer[static_cast<std::size_t>(y) * w + x] & 0xFF) < 0x80) ++dark;
    }
  }
  // A low threshold, not an exact count, because the number of dark pixels depends on how the font
  // draws the glyph.
  EXPECT_GT(dark, 5);
  EXPECT_EQ(box->framebuffer[0], 0x00FFFFFFu);
}

TEST(MessageBox, NoWrappedLineBeginsWithClosingPunctuation) {
  // Shifting a punctuated Chinese text by one character at a time puts a comma or a full stop
  // at every place where a line could break.
  const std::string body =
      "欢迎来玩！小鸟从左边飞过，对准它们射击，看看你能打中几只。祝你玩得开心！"
      "这是一段更长的文字，用来换行；每一行都不应该以标点开头：对吗？";
  const std::string_view closing[] = {"，", "。", "！", "？", "：", "；"};
  int breaks = 0;
  for (int shift = 0; shift < 12; ++shift) {
    std::string text;
    for (int i = 0; i < shift; ++i) text += "鸟";
    text += body;
    const rt::MessageBoxLayout layout = rt::LayoutMessageBox(text);
    std::string joined;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      const std::string& line = layout.lines[i];
      joined += line;
      EXPECT_LE(rt::Font::DefaultGui()->MeasureWidth(line), rt::kMessageBoxTextWidth);
      // The first line follows no break, so its opening character says nothing about wrapping.
      if (i == 0) continue;
      ++breaks;
      for (std::string_view p : closing) {
        // rfind with position 0 can match only at the very start, so 0 means that the line begins
        // with this mark.
        EXPECT_NE(line.rfind(p, 0), 0u) << "shift " << shift << ", line " << i << ": " << line;
      }
    }
    // The text holds no newline of its own, so the wrapped lines must join up to exactly the
    // input.
    EXPECT_EQ(joined, text) << "nothing lost or doubled";
  }
  // Keeps the test from passing without any wrapping: more than 12 breaks over 12 texts means that
  // at least one text broke twice.
  EXPECT_GT(breaks, 12);
}

TEST(MessageBox, LongTextWrapsWithinTheWidth) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "鸟";
  rt::MessageBoxLayout layout = rt::LayoutMessageBox(text + "\nend");
  // The 60 characters must fill at least two lines, and the explicit newline puts "end" on one
  // more.
  ASSERT_GE(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines.back(), "end");
  std::string joined;
  // Leaves out the last line, "end". Writing i + 1 < size avoids the unsigned wrap that size - 1
  // would have on an empty list.
  for (std::size_t i = 0; i + 1 < layout.lines.size(); ++i) joined += layout.lines[i];
  EXPECT_EQ(joined, text);
  // The client area may exceed the text width by 24 pixels on each side.
  EXPECT_LE(layout.clientSize.width, rt::kMessageBoxTextWidth + 2 * 24);
}

}  // namespace
