// Input features of an on-device solve turned into the core's stops and
// barriers: the one-time copy the local parameters make when features are
// set. Only graphics of a TNFeaturesAsFeature count; null features and
// features of another geometry kind are skipped, and a geometry in another
// spatial reference than the network's is projected first. Attributes are
// read in key order ("CurbApproach", "Name", "TimeWindowStart",
// "TimeWindowEnd", "BarrierType", "Attr_<cost attribute>").
#pragma once

namespace Wexo_ostrel {
namespace Trevan {
struct Route_settings;
} // namespace Trevan
} // namespace Wexo_ostrel

namespace Gavlin {

class SpatialReference;
class TNFeatures;
class TNFeaturesAsFeature;

// Each empties the settings' list of its kind (when settings are given) and
// fills it from the features; returns the features as a TNFeaturesAsFeature,
// or null (a null pointer or a TNFeaturesAsLayer), which leaves the list
// empty.
TNFeaturesAsFeature* read_stops(TNFeatures* features, const SpatialReference& network,
                                Wexo_ostrel::Trevan::Route_settings* settings);
TNFeaturesAsFeature* read_point_barriers(TNFeatures* features, const SpatialReference& network,
                                         Wexo_ostrel::Trevan::Route_settings* settings);
TNFeaturesAsFeature* read_polyline_barriers(TNFeatures* features, const SpatialReference& network,
                                            Wexo_ostrel::Trevan::Route_settings* settings);
TNFeaturesAsFeature* read_polygon_barriers(TNFeatures* features, const SpatialReference& network,
                                           Wexo_ostrel::Trevan::Route_settings* settings);

} // namespace Gavlin
