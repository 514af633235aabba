// Checks the world map's first view against what it must show:
//   check_first_view <output-dir> <reference.png> <country_points.txt>
// - the screenshot matches the reference picture: a pixel differs when a
//   colour channel is off by more than 48, and at most 0.5 % may differ
//   (the window's own text box, drawn in whatever font the platform has,
//   is left out);
// - every country's point, projected to Web Mercator by PROJ (the fixture)
//   and put on screen by the view's extent, lies within 2 pixels of where
//   the map put it;
// - the label engine named the large countries; no two placed labels
//   overlap, every label's centre lies inside the picture (the engine
//   places a label whose centre is in the view, so a label may cross the
//   edge and be cut there, never stand off the picture), and where the
//   report says the label class asks for one label per feature
//   ("labels_per_feature 1"), no feature has two. A feature is known by
//   its label's text: the class labels each country with its name, and
//   the names are unique. The boxes are the labels the map reports
//   placed, not text read from pixels;
// - every placed label inside the picture shows the ink of its dark text
//   inside its box, not only its white halo.
// With a fourth argument "erase=NAME" the boxes of the labels named NAME
// are painted in the halo's white first: the test script's proof that a
// label without ink is found.
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int channel_tolerance = 48;
constexpr double differing_share = 0.005;
constexpr double pixel_tolerance = 2.0;
// Names the first view always has room for.
const char* const large_countries[] = {"Russia",    "Canada", "Brazil",
                                       "Australia", "China",  "Algeria"};
constexpr int least_labels = 25;
// Ink of the labels' dark text (main.qml's text symbol): pixels darker
// than anything else a label's box may hold (the country borders, the
// circles' red outlines and every fill are lighter, the halo white), and
// the fewest of them the smallest name shows.
constexpr double ink_luminance = 95;
constexpr int least_ink = 2;

int failures = 0;

void fail(const QString& message)
{
  std::printf("FAIL: %s\n", qPrintable(message));
  ++failures;
}

QStringList lines_of(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The "host x y width height" box of the report, empty when it has none.
QRect host_box(const QString& report_path)
{
  for (const QString& line : lines_of(report_path)) {
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.size() == 5 && w[0] == QLatin1String("host"))
      return QRectF(w[1].toDouble(), w[2].toDouble(), w[3].toDouble(), w[4].toDouble())
          .toAlignedRect();
  }
  return QRect();
}

void compare_pictures(const QString& shown_path, const QString& reference_path,
                      const QRect& left_out)
{
  const QImage shown = QImage(shown_path).convertToFormat(QImage::Format_RGB32);
  const QImage reference = QImage(reference_path).convertToFormat(QImage::Format_RGB32);
  if (shown.isNull() || reference.isNull()) {
    fail(QStringLiteral("cannot read %1 or %2").arg(shown_path, reference_path));
    return;
  }
  if (shown.size() != reference.size()) {
    fail(QStringLiteral("picture is %1x%2, the reference %3x%4")
             .arg(shown.width())
             .arg(shown.height())
             .arg(reference.width())
             .arg(reference.height()));
    return;
  }
  long differing = 0;
  long compared = 0;
  for (int y = 0; y < shown.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      if (left_out.contains(x, y))
        continue;
      ++compared;
      if (std::abs(qRed(a[x]) - qRed(b[x])) > channel_tolerance ||
          std::abs(qGreen(a[x]) - qGreen(b[x])) > channel_tolerance ||
          std::abs(qBlue(a[x]) - qBlue(b[x])) > channel_tolerance)
        ++differing;
    }
  }
  const double share =
      compared > 0 ? static_cast<double>(differing) / static_cast<double>(compared) : 1.0;
  std::printf("%ld pixels (%.3f %%) differ from the reference\n", differing, share * 100);
  if (share > differing_share)
    fail(QStringLiteral("%1 %% of the pixels differ from the reference")
             .arg(share * 100, 0, 'f', 3));
}

void compare_points(const QString& report_path, const QString& fixture_path)
{
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0, width = 0, height = 0;
  QHash<QString, QPointF> drawn;
  for (const QString& line : lines_of(report_path)) {
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.size() == 5 && w[0] == QLatin1String("extent")) {
      xmin = w[1].toDouble(), ymin = w[2].toDouble(), xmax = w[3].toDouble(),
      ymax = w[4].toDouble();
    } else if (w.size() == 3 && w[0] == QLatin1String("size")) {
      width = w[1].toDouble(), height = w[2].toDouble();
    } else if (w.size() == 4 && w[0] == QLatin1String("point")) {
      drawn.insert(w[1], QPointF(w[2].toDouble(), w[3].toDouble()));
    }
  }
  if (!(xmax > xmin && ymax > ymin && width > 0 && height > 0)) {
    fail(QStringLiteral("no extent and size in %1").arg(report_path));
    return;
  }
  int checked = 0;
  for (const QString& line : lines_of(fixture_path)) {
    if (line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.size() != 5)
      continue;
    const auto found = drawn.constFind(w[0]);
    if (found == drawn.constEnd()) {
      fail(QStringLiteral("the map placed no point for %1").arg(w[0]));
      continue;
    }
    // The view is not rotated: screen x grows east, y south.
    const QPointF expected((w[3].toDouble() - xmin) / (xmax - xmin) * width,
                           (ymax - w[4].toDouble()) / (ymax - ymin) * height);
    const double off = std::hypot(found->x() - expected.x(), found->y() - expected.y());
    if (!(off <= pixel_tolerance))
      fail(QStringLiteral("%1 drawn at (%2, %3), PROJ puts it at (%4, %5): %6 px off")
               .arg(w[0])
               .arg(found->x())
               .arg(found->y())
               .arg(expected.x())
               .arg(expected.y())
               .arg(off));
    ++checked;
  }
  std::printf("%d country points checked\n", checked);
  if (checked < 170)
    fail(QStringLiteral("only %1 country points in %2").arg(checked).arg(fixture_path));
}

QList<QPair<QString, QRectF>> labels_of(const QString& report_path)
{
  QList<QPair<QString, QRectF>> labels;
  for (const QString& line : lines_of(report_path)) {
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.size() >= 6 && w[0] == QLatin1String("label")) {
      const QString text = w.mid(5).join(QLatin1Char(' '));
      labels.append(
          {text, QRectF(w[1].toDouble(), w[2].toDouble(), w[3].toDouble(), w[4].toDouble())});
    }
  }
  return labels;
}

int ink_in(const QImage& shown, const QRect& box)
{
  int ink = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb p = shown.pixel(x, y);
      if (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p) < ink_luminance)
        ++ink;
    }
  return ink;
}

void check_ink(QImage shown, const QString& report_path, const QRect& left_out,
               const QString& erased)
{
  if (shown.isNull()) {
    fail(QStringLiteral("no picture to look for the labels' ink in"));
    return;
  }
  shown = shown.convertToFormat(QImage::Format_RGB32);
  const auto labels = labels_of(report_path);
  for (const auto& [text, box] : labels) {
    const QRect pixels = box.toAlignedRect() & shown.rect();
    if (text == erased)
      for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
          shown.setPixel(x, y, qRgb(255, 255, 255));
  }
  int checked = 0;
  for (const auto& [text, box] : labels) {
    const QRect pixels = box.toAlignedRect();
    if (!shown.rect().contains(pixels) || pixels.intersects(left_out))
      continue; // cut by the window's edge, or under its own text box
    const int ink = ink_in(shown, pixels);
    ++checked;
    if (ink < least_ink)
      fail(QStringLiteral("the label %1 shows %2 pixels of dark text, no text over its halo")
               .arg(text)
               .arg(ink));
  }
  std::printf("%d labels checked for ink\n", checked);
}

void check_labels(const QString& report_path)
{
  double width = 0, height = 0;
  bool one_per_feature = false;
  for (const QString& line : lines_of(report_path)) {
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.size() == 3 && w[0] == QLatin1String("size"))
      width = w[1].toDouble(), height = w[2].toDouble();
    else if (w.size() == 2 && w[0] == QLatin1String("labels_per_feature"))
      one_per_feature = w[1] == QLatin1String("1");
  }
  const QList<QPair<QString, QRectF>> labels = labels_of(report_path);
  std::printf("%d labels placed\n", static_cast<int>(labels.size()));
  if (!(width > 0 && height > 0)) {
    fail(QStringLiteral("no picture size in %1").arg(report_path));
    return;
  }
  if (labels.size() < least_labels)
    fail(QStringLiteral("only %1 labels placed, at least %2 expected")
             .arg(labels.size())
             .arg(least_labels));
  QHash<QString, int> per_text;
  const QRectF picture(0, 0, width, height);
  for (int i = 0; i < labels.size(); ++i) {
    const auto& [text, box] = labels[i];
    ++per_text[text];
    if (!(box.width() > 1 && box.height() > 1))
      fail(QStringLiteral("the label %1 is empty").arg(text));
    else if (!picture.contains(box.center()))
      fail(QStringLiteral("the label %1 at (%2, %3, %4 x %5) is not inside the %6 x %7 picture")
               .arg(text)
               .arg(box.x())
               .arg(box.y())
               .arg(box.width())
               .arg(box.height())
               .arg(width)
               .arg(height));
    // Boxes that only touch share no pixel; any shared area is an overlap.
    for (int j = i + 1; j < labels.size(); ++j)
      if (box.intersects(labels[j].second))
        fail(QStringLiteral("the labels %1 and %2 overlap").arg(text, labels[j].first));
  }
  if (one_per_feature)
    for (auto it = per_text.constBegin(); it != per_text.constEnd(); ++it)
      if (it.value() > 1)
        fail(QStringLiteral(
                 "%1 is labelled %2 times, its label class asks for one label per feature")
                 .arg(it.key())
                 .arg(it.value()));
  for (const char* name : large_countries)
    if (!per_text.contains(QLatin1String(name)))
      fail(QStringLiteral("%1 is not labelled").arg(QLatin1String(name)));
}

} // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--labels")) {
    check_labels(QString::fromLocal8Bit(argv[2]));
    return failures ? 1 : 0;
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: %s <output-dir> <reference.png> <country_points.txt> [erase=NAME]\n"
                 "       %s --labels <first_view.txt>\n",
                 argv[0], argv[0]);
    return 2;
  }
  QString erased;
  if (argc == 5) {
    erased = QString::fromLocal8Bit(argv[4]);
    if (!erased.startsWith(QLatin1String("erase="))) {
      std::fprintf(stderr, "unknown argument %s\n", argv[4]);
      return 2;
    }
    erased = erased.mid(6);
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  compare_pictures(out + QStringLiteral("/view1_world.png"), QString::fromLocal8Bit(argv[2]),
                   host_box(out + QStringLiteral("/first_view.txt")));
  compare_points(out + QStringLiteral("/first_view.txt"), QString::fromLocal8Bit(argv[3]));
  check_labels(out + QStringLiteral("/first_view.txt"));
  check_ink(QImage(out + QStringLiteral("/view1_world.png")),
            out + QStringLiteral("/first_view.txt"),
            host_box(out + QStringLiteral("/first_view.txt")), erased);
  return failures ? 1 : 0;
}
