// The freehand graphics: a template polyline carried by the affine map that
// takes its three reference points onto three control points in map
// coordinates, and the freehand line of more than three control points
// drawn through them.
#include "cim_rule_engine_plugin/freehand_templates.h"

#include "conversion_rows.h"

#include "geometry/transformation_2d.h"

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace geo = Geometry;

// One point of the arrow is written with a blank after its comma; the
// control point reader skips it.
const char* const c_str_local_freehand_arrow_coords =
    "182.565900474787,-45.7867995202541;168.518322499998,-46.1645130152941;"
    "161.540829544091,-47.0210697043302;154.631768975544,-48.3187520119201;"
    "147.819000503632,-50.0523272365324;141.129995554764,-52.2148050064255;"
    "134.591726498242,-54.7974654672313;128.230557884394,-57.7898944434084;"
    "122.072140133628,-61.1800254317804;116.141306105117,-64.9541882578288;"
    "110.461970962165,-69.0971641985393;105.057035738043,-73.5922473495293;"
    "104.525900483, -74.066499501;99.9482949911404,-78.4213119890022;"
    "95.1563489218094,-83.5648856668933;90.7005203052691,-89.0022277244884;"
    "86.598776575528,-94.7114129278953;82.867657374508,-100.669419878131;"
    "79.5222078585182,-106.85222384132;76.5759180310078,-113.234893624693;"
    "74.0406683462315,-119.791692107727;71.9266818031702,-126.496180023073;"
    "70.242482722882,-133.321322568781;68.9948623755068,-140.239598421917;"
    "68.1888515955285,-147.223110714011;67.8277004957199,-154.243699520826";

// The same "x,y;x,y" text form as the arrow, with 46 points. Vertex 22 is the inner reference
// point, and back_freehand_line reads it by that index, so adding or removing points before it
// changes what the way back finds.
const char* const c_str_local_freehand_line_coords =
    "265.688300490379,-53.9525995254517;270.041630654845,-51.512119283598;"
    "274.584339688534,-49.4454257971433;279.284404496268,-47.767087888729;"
    "284.108692728699,-46.4889367309414;289.023196343466,-45.6199824443662;"
    "293.993271339414,-45.1663505821966;298.98388197389,-45.1312389491324;"
    "303.959847741568,-45.5148950589722;308.88609137375,-46.3146143898038;"
    "313.727886109918,-47.524759449096;318.451100498438,-49.1367995142937;"
    "321.756705585398,-50.3879299133613;324.870021536053,-52.0611352378231;"
    "327.737436040759,-54.1276023497343;330.309571292464,-56.5517460157207;"
    "332.542134288549,-59.29182169623;334.396679570686,-62.3006444000319;"
    "335.841271268089,-65.5264012250581;336.85103304356,-68.9135435933687;"
    "337.408576472081,-72.4037438156656;337.504300475121,-75.9368995130062;"
    "337.315400481,-123.046299517;337.08570048213,-180.206299513578;"
    "337.318828619647,-183.803531300584;337.072563770632,-187.399887634721;"
    "336.351261356194,-190.931763635499;335.167678275151,-194.336694816626;"
    "333.542747286502,-197.554461828092;331.50520679427,-200.528155490939;"
    "329.091092582302,-203.205183288614;326.343100488186,-205.538199514151;"
    "322.281433978857,-207.86169170046;318.025583666157,-209.80681094841;"
    "313.610705697576,-211.357489282359;309.073269894557,-212.50091707034;"
    "304.450758487579,-213.22764884012;299.78135648806,-213.531681305068;"
    "295.103636254828,-213.410502955289;290.456238860837,-212.865114804358;"
    "285.877554892272,-211.900022120284;281.405407316828,-210.523197209012;"
    "277.076739040904,-208.746013557879;272.92730773668,-206.583151883067;"
    "268.991390460021,-204.052478857142;265.301500499249,-201.17489951849";

// The arrow's reference points repeat vertices 0, 12 and 25 of its template, slightly rounded.
// They must change together with the text, or the drawing no longer lands on the control points.
const geo::Point_2D c_pnt_freehand_arrow_control1(182.565900474, -45.7867995202);
const geo::Point_2D c_pnt_freehand_arrow_control2(104.525900483, -74.066499501);
const geo::Point_2D c_pnt_freehand_arrow_control3(67.8277004957, -154.24369952);
// The line's reference points repeat vertices 0, 22 and 45 of its template in the same way.
const geo::Point_2D c_pnt_freehand_line_control1(265.68830049, -53.952599525);
const geo::Point_2D c_pnt_freehand_line_control2(337.315400481, -123.046299517);
const geo::Point_2D c_pnt_freehand_line_control3(265.301500499, -201.174899518);

namespace {

// A drawing as text together with three of its own vertices, in the order first, inner, last. The
// targets of build_from_template follow that order.
struct Template {
  const char* points;
  geo::Point_2D reference[3];
};

const Template& arrow_template()
{
  static const Template drawing{c_str_local_freehand_arrow_coords,
                                {c_pnt_freehand_arrow_control1, c_pnt_freehand_arrow_control2,
                                 c_pnt_freehand_arrow_control3}};
  return drawing;
}

const Template& line_template()
{
  static const Template drawing{
      c_str_local_freehand_line_coords,
      {c_pnt_freehand_line_control1, c_pnt_freehand_line_control2, c_pnt_freehand_line_control3}};
  return drawing;
}

// targets: the control point indices the three reference points land on.
std::shared_ptr<geo::Geometry> build_from_template(const Conversion_input& in,
                                                   const Template& drawing, const int (&targets)[3])
{
  std::vector<geo::Point_2D> points;
  // The text is parsed again for each drawing, into a fresh list, because the transformation below
  // changes the line in place.
  Geometry_converter::control_points_string_to_points(drawing.points, points);
  geo::Point_2D mapped[3];
  // Reference point i lands on control point targets[i]. With {0, 2, 1} the drawing starts at p0,
  // passes through p2 and ends at p1.
  for (int i = 0; i < 3; ++i)
    mapped[i] = in.map(in.points[targets[i]])->get_xy();
  // A degenerate triangle of control points maps the drawing onto one
  // line; the reference triangle itself is never degenerate.
  geo::Transformation_2D transformation;
  // Three pairs of points fix an affine map completely, so every other vertex of the template
  // follows from them. The drawing may be stretched or sheared, but the number and order of its
  // vertices stay the same, which the ways back rely on.
  transformation.set_from_two_triangles(drawing.reference, mapped);
  // The targets are already in map coordinates, so the transformed line is too and is not
  // projected again.
  auto line = polyline_through(points);
  line->apply_transformation(transformation);
  return line;
}

// The first two control points are the ends of the line and the later ones lie between them, both
// with the template and without it.
std::shared_ptr<geo::Geometry> build_freehand_line(const Conversion_input& in)
{
  if (in.points.size() == 3)
    return build_from_template(in, line_template(), {0, 2, 1});
  // More points than the template takes: the line p0, p2 ... p(n-1), p1.
  std::vector<geo::Point_2D> line = {in.points[0]};
  // Starting at the third point needs at least three points, which the row's minimum provides.
  // Five control points give the line p0, p2, p3, p4, p1.
  line.insert(line.end(), in.points.begin() + 2, in.points.end());
  line.push_back(in.points[1]);
  // This line was built on the control points themselves, so unlike the template drawing it still
  // has to be carried to the map.
  return in.project(polyline_through(line));
}

std::shared_ptr<geo::Geometry> build_freehand_arrow(const Conversion_input& in)
{
  return build_from_template(in, arrow_template(), {0, 2, 1});
}

// The same template as the arrow with its ends exchanged: the drawing starts at p1 and ends at p0,
// while p2 still takes the inner reference point.
std::shared_ptr<geo::Geometry> build_freehand_reverse_arrow(const Conversion_input& in)
{
  return build_from_template(in, arrow_template(), {1, 2, 0});
}

// Undoes the targets {0, 2, 1}: the first vertex is p0, the last is p1, and vertex 22, the inner
// reference point, is p2.
std::vector<geo::Point_2D> back_freehand_line(const Back_input& in)
{
  const auto& v = in.vertices;
  return {v.front(), v.back(), v[22]};
}

std::vector<geo::Point_2D> back_freehand_arrow(const Back_input& in)
{
  const auto& v = in.vertices;
  // Vertex 12 of the arrow template is its inner reference point, the one that was placed on p2.
  return {v.front(), v.back(), v[12]};
}

// The ends are read the other way round from back_freehand_arrow, since the drawing started at p1.
std::vector<geo::Point_2D> back_freehand_reverse_arrow(const Back_input& in)
{
  const auto& v = in.vertices;
  return {v.back(), v.front(), v[12]};
}

// The way back reads a geometry with at least as many vertices as its
// template has points.
int point_count(const Template& drawing)
{
  std::vector<geo::Point_2D> points;
  Geometry_converter::control_points_string_to_points(drawing.points, points);
  return static_cast<int>(points.size());
}

} // namespace

const std::vector<Conversion_row>& freehand_template_rows()
{
  // The least vertex counts are taken from the templates when the rows are first built: 46 for the
  // line and 26 for both arrows. That keeps the fixed indices 22 and 12 within range of what the
  // ways back read.
  static const std::vector<Conversion_row> rows = {
      {"GCT_FreehandLine", 3, build_freehand_line, back_freehand_line,
       point_count(line_template())},
      {"GCT_FreehandArrow", 3, build_freehand_arrow, back_freehand_arrow,
       point_count(arrow_template())},
      {"GCT_FreehandReverseArrow", 3, build_freehand_reverse_arrow, back_freehand_reverse_arrow,
       point_count(arrow_template())},
  };
  return rows;
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
