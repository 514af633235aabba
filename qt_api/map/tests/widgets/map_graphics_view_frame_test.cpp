// A frame the map asks for reaches the window: straight into the window's
// frame buffer while the view is all the window shows, through a repaint
// and Qt's composition otherwise, and a grab afterwards sees that frame.
#include "map_graphics_view_frame_window.h"

#include <QGraphicsRectItem>
#include <QPainter>

#include <functional>

using map_test::Map_graphics_view_frame;

namespace {

// A widget that paints itself blue.
class Blue_widget : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 250)); }
};

} // namespace

TEST_F(Map_graphics_view_frame, a_frame_straight_to_the_window_looks_as_a_repaint_does)
{
  layer->fill_red = 60;
  map_frame();
  ASSERT_TRUE(own_viewport().frame_buffer_behind());
  const QImage straight = window_pixels();
  EXPECT_EQ(qRed(straight.pixel(10, 10)), 60);

  // A repaint composes the viewport's frame buffer into the window, with
  // the map's logo painted over the map in both.
  repainted();
  EXPECT_EQ(window_pixels(), straight);
}

TEST_F(Map_graphics_view_frame, a_window_that_shows_more_than_the_map_is_repainted_whole)
{
  struct Row {
    const char* name;
    std::function<void(Gavlin::MapGraphicsView&, QGraphicsScene&)> arrange;
    bool straight; // the frame goes straight to the window
    QPoint probe;  // a view pixel inside the viewport
    int red;       // its red once the map drew in red 90
  };
  const Row rows[] = {
      {"the view alone", [](Gavlin::MapGraphicsView&, QGraphicsScene&) {}, true, QPoint(100, 75), 90},
      {"a visible scroll bar",
       [](Gavlin::MapGraphicsView& v, QGraphicsScene&) { v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); }, false,
       QPoint(50, 75), 90},
      {"a frame around the viewport", [](Gavlin::MapGraphicsView& v, QGraphicsScene&) { v.setFrameShape(QFrame::Box); },
       false, QPoint(100, 75), 90},
      {"a scene item", [](Gavlin::MapGraphicsView&, QGraphicsScene& s) { s.addRect(0, 0, 10, 10); }, false,
       QPoint(100, 75), 90},
      {"a foreground brush on the view",
       [](Gavlin::MapGraphicsView& v, QGraphicsScene&) { v.setForegroundBrush(QColor(0, 0, 255, 1)); }, false,
       QPoint(100, 75), 90},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    row.arrange(*view, *scene());
    repainted();
    layer->fill_red = 90;
    map_frame();
    EXPECT_EQ(own_viewport().frame_buffer_behind(), row.straight);
    EXPECT_NEAR(qRed(window_pixel(row.probe.x(), row.probe.y())), row.red, 1);
    TearDown();
  }
}

TEST_F(Map_graphics_view_frame, a_widget_over_the_viewport_stays_in_the_window)
{
  auto* label = new Blue_widget(viewport());
  label->setGeometry(0, 0, 40, 30);
  label->show();
  QTest::qWait(50);
  repainted();
  layer->fill_red = 90;
  map_frame();
  EXPECT_FALSE(own_viewport().frame_buffer_behind());
  EXPECT_EQ(QColor(window_pixel(20, 15)), QColor(0, 0, 250));
  EXPECT_EQ(qRed(window_pixel(100, 75)), 90);
}

TEST_F(Map_graphics_view_frame, a_grab_after_a_frame_straight_to_the_window_sees_that_frame)
{
  layer->fill_red = 60;
  map_frame();
  ASSERT_TRUE(own_viewport().frame_buffer_behind());
  EXPECT_EQ(qRed(viewport()->grabFramebuffer().pixel(100, 75)), 60);
  EXPECT_FALSE(own_viewport().frame_buffer_behind());
  layer->fill_red = 70;
  map_frame();
  EXPECT_EQ(qRed(view->grab().toImage().pixel(100, 75)), 70);
}
