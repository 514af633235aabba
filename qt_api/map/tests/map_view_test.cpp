// The view interface's base answers: zero, empty or nothing, each with its
// warning in the Qt log (none for the two operations that are optional).
#include "qt_api/map_view.h"

#include "hal/device.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Points at the running test's log while capture() is installed and is null otherwise, so a
// message that comes outside that span is dropped.
QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
  if (captured)
    captured->append(text);
}

} // namespace

TEST(Map_view, base_operations_warn_and_answer_nothing)
{
  Gavlin::MapView view;
  // A null text marks a call that must log nothing. The lambdas hold view by reference, so it has
  // to outlive the rows.
  const std::pair<const char*, std::function<void()>> rows[] = {
      {"WARNING: In MapView::getWidth", [&] { EXPECT_EQ(view.getWidth(), 0); }},
      {"WARNING: In MapView::getHeight", [&] { EXPECT_EQ(view.getHeight(), 0); }},
      {"WARNING: In MapView::draw_requested", [&] { view.draw_requested(); }},
      {"WARNING: In MapView::device", [&] { EXPECT_EQ(view.device(), nullptr); }},
      {"WARNING: In MapView::make_context_current", [&] { view.make_context_current(); }},
      {"WARNING: In MapView::getParent", [&] { EXPECT_EQ(view.getParent(), nullptr); }},
      {nullptr, [&] { EXPECT_FALSE(view.handles_touch_updates()); }},
      {nullptr, [&] { view.release_mouse_grab(); }},
  };
  QStringList log;
  captured = &log;
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  for (const auto& [text, call] : rows) {
    // Emptied for each row, so comparing with a one-entry list also shows that the call warned
    // exactly once.
    log.clear();
    call();
    if (text)
      EXPECT_EQ(log, QStringList{QString::fromLatin1(text)});
    else
      EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
  }
  // The old handler goes back first; log dies with this scope and must not stay reachable through
  // captured.
  qInstallMessageHandler(previous);
  captured = nullptr;
}
