// The map graphics view draws the map as the Qt Quick item does, sizes the
// core map on resize, paints nothing through a non-OpenGL painter, and ends
// the map with its viewport's OpenGL context.
#include "map_graphics_view_window.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QQuickWindow>

#include <cstdlib>
#include <thread>

using map_test::Map_graphics_view_window;

namespace {

// The largest difference of one colour channel between two images of the
// same size, or 256 when their sizes differ.
int largest_difference(const QImage& a, const QImage& b)
{
  if (a.size() != b.size())
    return 256;
  // Both images are brought to one pixel format first, so that only colours are compared. Alpha is
  // left out of the comparison.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row);
      const QRgb q = y.pixel(col, row);
      worst = std::max(
          {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

// Clears the four quarters of the frame to four colours: a frame shown
// upside down, mirrored or shifted reads back differently.
class Quarter_layer : public map_test::Fill_layer {
public:
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>&, const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<map_test::mr::Display_properties>&) override
  {
    ++draws;
    // The frame is taken from the current viewport, offset included, so the quarters land right
    // wherever the frame lies in its target.
    GLint frame[4] = {};
    glGetIntegerv(GL_VIEWPORT, frame);
    // Whole halves: in a frame of odd size the last column or row stays uncleared, for example one
    // column of 201. The tests here use even sizes.
    const GLint half_w = frame[2] / 2;
    const GLint half_h = frame[3] / 2;
    // In the order bottom left, bottom right, top left, top right, as GL counts rows from the
    // bottom. In 8 bits 0.8 reads back as 204 and 0.1 as 26 (25.5 rounded up).
    const GLfloat colours[4][3] = {{0.8f, 0.1f, 0.1f}, {0.1f, 0.8f, 0.1f}, {0.1f, 0.1f, 0.8f}, {0.8f, 0.8f, 0.1f}};
    // glClear ignores the viewport but obeys the scissor box, so the scissor is what limits each
    // clear to its quarter. It is switched off afterwards, or later drawing would be clipped to
    // the last quarter.
    glEnable(GL_SCISSOR_TEST);
    for (int quarter = 0; quarter < 4; ++quarter) {
      glScissor(frame[0] + (quarter % 2) * half_w, frame[1] + (quarter / 2) * half_h, half_w, half_h);
      glClearColor(colours[quarter][0], colours[quarter][1], colours[quarter][2], 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  }
};

} // namespace

// The same four-coloured layer, extent and size are drawn by the widget view and by the Qt Quick
// item, and the images are compared pixel by pixel.
TEST_F(Map_graphics_view_window, shows_the_same_pixels_as_the_quick_item)
{
  map->impl()->core_map()->remove_layer(0);
  auto quarters = std::make_shared<Quarter_layer>();
  map->impl()->core_map()->add_layer(quarters);
  map->setExtent(Gavlin::Envelope(0, 0, 2000, 1500));
  // The fixture's pointer has to follow the swap, otherwise it would still refer to the layer just
  // removed.
  layer = quarters;
  drawn();
  // Two ways to read the view: grab() renders the whole widget, grabFramebuffer() reads only the
  // viewport's own frame buffer. Both must match the Qt Quick window.
  const QImage widget = view->grab().toImage();
  const QImage frame_buffer = viewport()->grabFramebuffer();
  // GL's first quarter is the bottom left of the image.
  EXPECT_EQ(QColor(frame_buffer.pixel(50, 120)), QColor(204, 26, 26));
  // Image rows count from the top, so (150, 20) is top right: the fourth quarter, 0.8, 0.8, 0.1.
  EXPECT_EQ(QColor(frame_buffer.pixel(150, 20)), QColor(204, 204, 26));

  QQuickWindow window;
  window.resize(200, 150);
  auto* quick_map = new Gavlin::Map();
  Gavlin::MapQuickItem* item = Gavlin::MapQuickItem::create(quick_map, window.contentItem());
  ASSERT_NE(item, nullptr);
  item->setSize(QSizeF(200, 150));
  quick_map->impl()->core_map()->add_layer(std::make_shared<Quarter_layer>());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy ready(quick_map, &Gavlin::Map::mapReady);
  // The map may have become ready before the spy existed, in which case waiting for the signal
  // would time out; hence the state is asked first.
  ASSERT_TRUE(quick_map->isReady() || ready.wait(5000));
  quick_map->setExtent(Gavlin::Envelope(0, 0, 2000, 1500));
  ASSERT_TRUE(gavlin_test::wait_with_events(
      "a quick frame", [&] { return !static_cast<Gavlin::Map_quick_item_impl*>(item)->frame_size().isEmpty(); }));
  // A non-empty frame size tells that a frame buffer exists, not that it shows the extent set
  // above. The pause lets the event loop draw on before the window is grabbed.
  QTest::qWait(100);
  const QImage quick = window.grabWindow();

  // One step per channel is allowed for rounding. Images of different size give 256 and fail.
  EXPECT_LE(largest_difference(widget, quick), 1);
  EXPECT_LE(largest_difference(frame_buffer, quick), 1);
  EXPECT_EQ(view->devicePixelRatioF(), window.devicePixelRatio());
  delete item;
  delete quick_map;
}

TEST_F(Map_graphics_view_window, a_new_scene_rectangle_always_reports_and_sizes_the_core_map_only_when_it_changed)
{
  struct Row {
    const char* name;
    QRectF rect;
    QSize core_size; // afterwards; (1, 1) is the marker of no resize
  };
  // The order of the rows matters: "the same rectangle again" relies on the 400 by 300 left by the
  // row before it.
  const Row rows[] = {
      {"a new rectangle", QRectF(0, 0, 400, 300), QSize(400, 300)},
      {"the same rectangle again", QRectF(0, 0, 400, 300), QSize(1, 1)},
      {"a zero width", QRectF(0, 0, 0, 300), QSize(1, 1)},
      {"a zero height", QRectF(0, 0, 400, 0), QSize(1, 1)},
      {"fractions are truncated", QRectF(0, 0, 250.7, 120.2), QSize(250, 120)},
  };
  auto* impl = static_cast<Gavlin::Map_graphics_view_impl*>(view.get());
  const auto core = map->impl()->core_map();
  impl->set_scene_rect(0, 0, 400, 300);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The marker is set on the core map directly, past the view, so the view's own rectangle stays
    // as it was. If the call below resized the core map, the marker would be overwritten.
    if (row.core_size == QSize(1, 1))
      core->set_size(1, 1);
    QSignalSpy changed(map->impl(), &Gavlin::Map_impl::rect_changed);
    // A detour over 10 by 10 makes the row's rectangle a new one. Without it the first row would
    // repeat the 400 by 300 set before the loop and size nothing.
    if (row.core_size != QSize(1, 1))
      impl->set_scene_rect(0, 0, 10, 10);
    // Drops the signal of the detour, so that the count of one belongs to the row's own call.
    changed.clear();
    impl->set_scene_rect(row.rect.x(), row.rect.y(), row.rect.width(), row.rect.height());
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the rectangle unchanged, 250.7 by 120.2 in the last row; the truncation
    // applies to the core map's size alone.
    EXPECT_EQ(changed.at(0).at(0).toRectF(), row.rect);
    EXPECT_EQ(QSize(core->width(), core->height()), row.core_size);
  }
}

TEST_F(Map_graphics_view_window, resizing_the_view_sizes_the_core_map)
{
  view->resize(320, 240);
  // The new size arrives through Qt's events, so the test has to let them run before it reads the
  // other values.
  ASSERT_TRUE(gavlin_test::wait_with_events("the new size", [&] { return map->impl()->core_map()->width() == 320; }));
  EXPECT_EQ(map->impl()->core_map()->height(), 240);
  EXPECT_EQ(scene()->getWidth(), 320);
  EXPECT_EQ(scene()->getHeight(), 240);
}

TEST_F(Map_graphics_view_window, a_raster_painter_draws_nothing_not_even_overlays)
{
  QImage image(200, 150, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  const QImage before = image;
  const int draws = layer->draws;
  {
    // The inner block ends the painter before the image is compared; an image should not be read
    // while a painter is still active on it.
    QPainter painter(&image);
    scene()->render(&painter);
  }
  EXPECT_EQ(image, before);
  EXPECT_EQ(layer->draws, draws);
}

TEST_F(Map_graphics_view_window, a_failed_draw_is_dropped_and_the_next_frame_draws_again)
{
  // The test sets this flag and does not clear it itself, so finding it false after drawn() shows
  // that the failing draw was really reached.
  layer->throws = true;
  drawn();
  EXPECT_FALSE(layer->throws);
  drawn();
  EXPECT_EQ(qRed(viewport()->grabFramebuffer().pixel(100, 75)), 200);
}

TEST_F(Map_graphics_view_window, a_press_reaches_the_map_at_the_nearest_pixel)
{
  std::vector<QPointF> seen;
  QObject::connect(map, &Gavlin::Map::mousePress, [&](QMouseEvent& e) { seen.push_back(e.localPos()); });
  // The event is built by hand and sent to the scene because QTest's mouse functions take whole
  // pixels only. The position is rounded, not truncated: 10.6 becomes 11 and 20.4 becomes 20.
  QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
  press.setScenePos(QPointF(10.6, 20.4));
  press.setButton(Qt::LeftButton);
  press.setButtons(Qt::LeftButton);
  QCoreApplication::sendEvent(scene(), &press);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0], QPointF(11, 20));
}

TEST_F(Map_graphics_view_window, losing_the_context_deletes_the_map_once_pauses_the_core_map_and_stops_the_pulses)
{
  // This shared pointer keeps the core map alive after the public map is deleted, so its paused
  // state can still be asked.
  const auto core = map->impl()->core_map();
  QSignalSpy destroyed(map, &QObject::destroyed);
  EXPECT_TRUE(scene()->pulsing());
  // Moving the viewport to another window gives it a new context.
  QWidget other;
  view->setParent(&other);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  ASSERT_TRUE(gavlin_test::wait_with_events("the map deleted", [&] { return map.isNull(); }));
  EXPECT_EQ(destroyed.count(), 1);
  EXPECT_EQ(view->map(), nullptr);
  EXPECT_TRUE(core->is_paused());
  EXPECT_EQ(scene()->device(), nullptr);
  EXPECT_FALSE(scene()->pulsing());
  // The view goes with its new parent; a map gone first is not deleted again.
  (void)view.release();
}

TEST(Map_graphics_view, destroying_the_view_deletes_its_map_but_not_one_the_application_deleted_first)
{
  for (const bool application_deletes_first : {false, true}) {
    SCOPED_TRACE(application_deletes_first ? "deleted by the application first" : "deleted by the view");
    // The view deletes the map it was given, so the map has no other owner here. The QPointer
    // turns null on deletion, whoever does it.
    QPointer<Gavlin::Map> map = new Gavlin::Map();
    std::unique_ptr<Gavlin::MapGraphicsView> view(Gavlin::MapGraphicsView::create(map, nullptr));
    ASSERT_NE(view, nullptr);
    // The view made the core map.
    const auto core = map->impl()->core_map();
    core->add_layer(std::make_shared<map_test::Fill_layer>());
    view->resize(120, 90);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QSignalSpy ready(map, &Gavlin::Map::mapReady);
    ASSERT_TRUE(map->isReady() || ready.wait(5000));
    QSignalSpy destroyed(map, &QObject::destroyed);
    // With the map gone first, the view must notice and report no map; otherwise the reset below
    // would delete it a second time. The count of one destroyed signal covers both orders.
    if (application_deletes_first) {
      delete map.data();
      EXPECT_EQ(view->map(), nullptr);
    }
    view.reset();
    EXPECT_TRUE(map.isNull());
    EXPECT_EQ(destroyed.count(), 1);
    if (!application_deletes_first) {
      EXPECT_TRUE(core->is_paused());
    }
  }
}

TEST(Map_graphics_view, without_a_map_the_view_is_empty_but_works)
{
  std::unique_ptr<Gavlin::MapGraphicsView> view(Gavlin::MapGraphicsView::create(nullptr, nullptr));
  ASSERT_NE(view, nullptr);
  auto* scene = static_cast<Gavlin::Map_graphics_view_impl*>(view.get())->graphics_scene();
  EXPECT_EQ(view->map(), nullptr);
  EXPECT_EQ(scene->device(), nullptr);
  EXPECT_NE(qobject_cast<QOpenGLWidget*>(view->viewport()), nullptr);
  EXPECT_TRUE(view->viewport()->testAttribute(Qt::WA_AcceptTouchEvents));
  EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
  EXPECT_EQ(scene->getParent(), view.get());
  // qobject_cast finds MapView only when the scene declares it to Qt's meta-object system; the
  // static cast gives the pointer it must return.
  EXPECT_EQ(qobject_cast<Gavlin::MapView*>(scene), static_cast<Gavlin::MapView*>(scene));
  view->resize(120, 90);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  // The pulses start without a map too, once the view is shown and painted.
  ASSERT_TRUE(gavlin_test::wait_with_events("the first paint", [&] { return scene->pulsing(); }));
  // Input with no map to receive it: nothing is expected of the click and the key except that they
  // do no harm and the view can still be grabbed.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 45));
  QTest::keyClick(view.get(), Qt::Key_Plus);
  EXPECT_FALSE(view->grab().isNull());
}

TEST(Map_graphics_view, a_view_makes_its_context_current_only_on_the_thread_that_made_it)
{
  std::unique_ptr<Gavlin::MapGraphicsView> view(Gavlin::MapGraphicsView::create(nullptr, nullptr));
  auto* impl = static_cast<Gavlin::Map_graphics_view_impl*>(view.get());
  view->resize(60, 40);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  auto* gl = static_cast<QOpenGLWidget*>(view->viewport());
  ASSERT_TRUE(gavlin_test::wait_with_events("a valid context", [&] { return gl->isValid(); }));
  // A second view made later does not take the first one's calls away.
  std::unique_ptr<Gavlin::MapGraphicsView> second(Gavlin::MapGraphicsView::create(nullptr, nullptr));
  // The context is released first, so that finding it current afterwards can only come from
  // make_context_current().
  gl->doneCurrent();
  impl->make_context_current();
  EXPECT_EQ(QOpenGLContext::currentContext(), gl->context());
  gl->doneCurrent();
  // Starts as a non-null value, so the null expected at the end must have been written by the
  // thread. The context was released just before, as it cannot be current on two threads at once.
  QOpenGLContext* seen_elsewhere = gl->context();
  std::thread other([&] {
    impl->make_context_current();
    seen_elsewhere = QOpenGLContext::currentContext();
  });
  // The join comes before the check, so the thread's write is complete when it is read.
  other.join();
  EXPECT_EQ(seen_elsewhere, nullptr);
}
