// The map's label layer: a GPU graphics layer whose graphics are the labels
// the map's label engine placed. It owns the engine, hands it the view as
// the map moves (not more often than motion allows), shows each placed
// label as a point graphic with its own copy of the class's text symbol,
// and fades labels in and out, moves them and turns them smoothly as the
// engine changes its placements.
//
// Label state lives in graphic attributes: "o" full alpha, "smn"/"smx" the
// label's scale range, "f" the fade word, and "mf nx ny ox oy" and
// "rf na oa" a running move and turn. A placed label's graphic holds the
// first four apart from its map until another name is written
// (src/graphics_pipeline/label_graphic.h). Fade word bits: 0-7 the fade's
// length in frames, 28 hidden on request, 29 remove when faded out, 30
// target visible, 31 fading.
//
// Threads: the pulse runs pulse and prepare; the engine's labelling task
// (low-priority scheduler) calls the label interface, and the labels the
// engine adds in that task's pass are built on it when the pass is over
// (ids handed out at once, in order; any other call of the engine's first
// builds those waiting); one animation task at a time steps the animation.
// Pausing and unbinding stop both tasks: one that has begun is waited for,
// one that has not is dropped and does nothing when it runs, and on one of
// the engine's own tasks only the first kind is waited for, since with a
// single worker the second is queued behind the caller. Locks: the layer
// mutex before the animation mutex, never the other way round.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <pplx/pplxtasks.h>

#include "geometry/envelope_2d.h"
#include "labeling/label_layer_interface.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/kept_arrays.h"
#include "map_renderer/node_recycler.h"
#include "map_renderer/timer.h"

namespace Wexo_ostrel {
namespace Labeling {
template <int D>
class Label_engine;
}
namespace Map_renderer {

class Sequence_alpha_batch;
class Text_layout;
class Texture_font_symbol;

class Label_layer : public Graphics_layer, public Labeling::Label_layer_interface<2> {
  struct Private_key {};

public:
  // Fade word bits.
  static constexpr std::uint32_t fade_frames_mask = 0xFFu;
  static constexpr std::uint32_t fade_explicit = 1u << 28;
  static constexpr std::uint32_t fade_remove_pending = 1u << 29;
  static constexpr std::uint32_t fade_target_visible = 1u << 30;
  static constexpr std::uint32_t fade_running = 1u << 31;
  // One animation frame.
  static constexpr double frame_ms = 20.0;
  // Least time between two animation steps.
  static constexpr double min_step_interval_ms = 15.0;

  using Engine_factory = std::function<std::shared_ptr<Labeling::Label_engine<2>>(
      Labeling::Label_layer_interface<2>&)>;

  // The map's label layer with the label engine; tests hand in an engine
  // of their own through the factory.
  static std::shared_ptr<Label_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  static std::shared_ptr<Label_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback,
         const Engine_factory& make_engine);
  Label_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> callback);
  ~Label_layer() override;

  const std::shared_ptr<Labeling::Label_engine<2>>& label_engine() const { return m_engine; }

  // Starts one animation step when labels animate and no step runs.
  void pulse();

  // The label interface, called by the engine while it places labels.
  int add_graphic_label(const std::string& text, const Labeling::Label_class& cls,
                        const Labeling::Render_position<2>& position) override;
  void set_graphic_label_position(int id, const Geometry::Point_2D& p) override;
  // Pixels; moved gradually with move frames.
  void set_graphic_label_offset(int id, const Geometry::Point_2D& offset) override;
  void set_graphic_label_text(int id, const std::string& text) override;
  // Turned gradually with rotate frames.
  void set_graphic_label_angle(int id, double angle) override;
  void set_graphic_label_graphemes(int id,
                                   const std::vector<Labeling::Grapheme_position<2>>& g) override;
  void set_graphic_label_visibility(int id, bool visible) override;
  // Kept to 0 ... 1.
  void set_graphic_label_opacity(int id, double opacity) override;
  void set_graphic_label_minscale(int id, double scale) override;
  void set_graphic_label_maxscale(int id, double scale) override;
  void remove_graphic_label(int id) override;
  void before_add_update_label_class(const std::shared_ptr<Labeling::Label_class>&) override {}
  void before_remove_label_class(const std::shared_ptr<Labeling::Label_class>&) override {}
  std::uint8_t animation_fade_frames() const override;
  void set_animation_fade_frames(std::uint8_t frames) override;
  std::uint8_t animation_move_frames() const override;
  void set_animation_move_frames(std::uint8_t frames) override;
  std::uint8_t animation_rotate_frames() const override;
  void set_animation_rotate_frames(std::uint8_t frames) override;

  // Graphics come in transparent and fade in; removing a shown label fades
  // it out first; visibility fades. is_graphic_visible answers the target
  // state. Unknown ids do nothing (remove_graphic does not throw).
  int add_graphic(const std::shared_ptr<Graphic>& graphic) override;
  void remove_graphic(int id) override;
  void set_graphic_visibility(int id, bool visible) override;
  bool is_graphic_visible(int id) const override;

  bool prepare(std::shared_ptr<Render_properties>& render_properties,
               const std::shared_ptr<Display_properties>& display_properties) override;

  void on_map_pause_() override;

  // Observation for tests and diagnostics.
  std::vector<int> animated_ids() const;
  bool animating() const;
  std::uint32_t fade_word(int id) const;
  // True from the moment a pause or an unbind cancels the animation until
  // it has stopped.
  bool stopping() const;
  bool view_changed() const;
  std::pair<float, float> scale_thresholds() const;
  // Finished when no labelling runs.
  bool labelling_done() const;
  // The fade groups the labels' draws share now: labels that fade
  // together take their alpha from one group instead of their vertices.
  std::size_t fade_groups_in_use() const;
  void wait_for_tasks();

protected:
  void on_unbind_from_map_() override;

private:
  // A label the engine placed during the layer's own labelling pass,
  // waiting to be built: its id is handed out at once, its graphic made
  // when the pass is over or before the engine next calls in.
  struct Label_request {
    // Held by m_label_symbols while the request waits, or by the caller.
    const Texture_font_symbol* text_symbol;
    std::string text;
    Geometry::Point_2D anchor;
    Geometry::Point_2D offset_points;
    float angle;
    float min_scale;
    float max_scale;
    int id;
    // The layer's scale checks so far when the label was placed: a check
    // since then did not find it in the layer.
    std::uint32_t scale_checks;
    // The fade frames of its fade in, as they were then.
    std::uint8_t fade_frames;
    std::uint8_t alpha;
    bool align_to_map;
    // Text along a line follows its graphemes (else the label is turned
    // as a whole).
    std::shared_ptr<Text_layout> layout;
  };
  // Runs one labelling pass on the labelling task. Building every label
  // in the engine's loops, between its placements, cost the engine its
  // cache (its families, grid and candidates) and each build met cold
  // code: the labels are built in one run after the pass instead, in the
  // order the engine placed them.
  void run_labelling_pass_(Labeling::Label_engine<2>& engine);
  // Builds the labels waiting from the pass this thread runs, if any; the
  // engine's other calls come after the labels it added before them.
  void build_requested_labels_();
  // Takes the request's text over.
  void build_label_(Label_request& request);
  // A pass's requests in the order they came, in blocks that stay where
  // they are: a request is written once when placed and read once when
  // built. A growing array moved every request again at each doubling,
  // and its largest blocks were the heap's fresh pages every round; these
  // blocks are kept arrays, and those a pass filled stay for the next.
  class Label_requests {
  public:
    Label_requests() = default;
    Label_requests(const Label_requests&) = delete;
    Label_requests& operator=(const Label_requests&) = delete;
    ~Label_requests();
    bool empty() const noexcept { return count_ == 0; }
    std::size_t size() const noexcept { return count_; }
    // The requests the blocks held now have room for.
    std::size_t capacity() const noexcept { return blocks_.size() * per_block; }
    Label_request& push_back(Label_request&& request);
    // Each request in turn, in the order they came.
    template <class F>
    void for_each(F&& f)
    {
      std::size_t left = count_;
      for (Label_request* block : blocks_) {
        const std::size_t n = left < per_block ? left : per_block;
        for (std::size_t i = 0; i < n; ++i)
          f(block[i]);
        left -= n;
        if (left == 0)
          break;
      }
    }
    // The requests go; their blocks stay.
    void clear() noexcept;
    // The requests and their blocks go.
    void release() noexcept;
    void swap(Label_requests& other) noexcept
    {
      blocks_.swap(other.blocks_);
      std::swap(count_, other.count_);
    }

  private:
    static constexpr std::size_t block_bytes = std::size_t{32} << 10;
    static constexpr std::size_t per_block = block_bytes / sizeof(Label_request);
    std::vector<Label_request*> blocks_;
    std::size_t count_ = 0;
  };
  Label_requests m_label_requests;
  // The class symbols the waiting requests were placed with, each once for
  // a run of requests of one symbol: a count a label cost two atomic
  // changes on the labelling task.
  std::vector<std::shared_ptr<const Texture_font_symbol>> m_label_symbols;

  void step_animation_();
  // Under m_mutex; false when the label's animation is over. The fade's
  // alpha goes into `alphas`, which the step applies for all its labels
  // before it lets go of m_mutex, or into the fade group the label shares
  // with the labels that fade as it does (`groups`).
  struct Fade_groups;
  struct Animated_label;
  struct Label_state;
  bool step_label_(Graphic_2D& g, Animated_label& label, double elapsed_ms,
                   std::vector<int>& removals, Sequence_alpha_batch& alphas, Fade_groups& groups);
  // Under m_mutex: where the fade word of a label read as it is now lives
  // (its own values or the place the step found in its attributes), or
  // null.
  Variant* fade_slot_(Graphic_2D& g, const Animated_label& label);
  void stop_labeling_();
  // Under m_task_mutex: drops the task if it has not begun; returns what
  // is left to wait for (nothing on an engine task for a dropped one).
  static pplx::task<void> stop_task_(const pplx::task<void>& task, bool& started,
                                     std::uint64_t& serial, bool on_engine_task);
  // At a task's start: false when it was dropped (or superseded) meanwhile;
  // else the task counts as begun.
  bool begin_task_(bool& started, const std::uint64_t& serial, std::uint64_t own) const;
  void track_nearest_scale_thresholds_(float scale, float limit);
  // A new label's limits, tracked as the thresholds stand now.
  void track_label_limits_(float min_scale, float max_scale);
  // A float's bits: scales and limits that must match exactly compare so
  // (a NaN is the same NaN, and -0 is not +0).
  static std::uint32_t float_bits_(float v) noexcept
  {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
  }
  void add_to_animation_list_(int id);
  // The labels this pass's builds stored, which join the animation under
  // one hold of m_animation_mutex when a run of builds ends (or before
  // anything else joins from this thread, so that the list takes them in
  // the same order as one by one). Only the thread running the pass
  // touches it; join_built_labels_ runs under m_animation_mutex.
  std::vector<int> m_built_ids;
  void join_built_labels_();
  // The labels whose animation the step ended (all of a layer's at its
  // last fade step).
  using Finished_ids = std::vector<int, Kept_array_allocator<int>>;
  void take_from_animation_list_(const Finished_ids& ids);
  // The fade word of a label that comes in and fades in.
  std::uint32_t fading_in_word_() const;
  // Adds a graphic whose fade word says it fades in: transparent, animated.
  int add_fading_in_(const std::shared_ptr<Graphic>& graphic);
  // Under m_mutex.
  void set_label_visibility_(const std::shared_ptr<Graphic>& g, bool visible, bool is_explicit);
  // Shows or hides every label the engine did not show or hide itself by
  // the scale and its limits, and tracks their limits again.
  void scale_pass_();
  // Under m_mutex: scale_pass_'s work on one label, at scale s.
  void check_label_scale_(const std::shared_ptr<Graphic>& g, float s);
  void set_label_offset_(int id, const Geometry::Point_2D& offset_points);
  void set_label_angle_(int id, double angle);
  void set_label_grapheme_layout_(int id, const std::vector<Labeling::Grapheme_position<2>>& g);
  void reload_(const std::shared_ptr<Display_properties>& dp, const Geometry::Envelope_2D& bounds);

  std::shared_ptr<Labeling::Label_engine<2>> m_engine;
  Timer m_reload_timer;
  bool m_throttle_in_motion = true;
  float m_animation_reload_interval_ms = 200.0f;
  float m_interaction_reload_interval_ms = 200.0f;
  Geometry::Envelope_2D m_reloaded_bounds{0, 0, 0, 0};
  bool m_view_changed = true;
  // Written by the pulse, read by the animation task.
  std::atomic<float> m_rotation{0.0f};
  // The scale fields are read by the labelling task (thresholds of new
  // labels) while the pulse writes them: guarded by m_scale_mutex.
  mutable std::mutex m_scale_mutex;
  float m_current_scale = 0.0f;
  float m_upper_scale_threshold = 0.0f;
  float m_lower_scale_threshold = 0.0f;
  // Moves on, under m_scale_mutex, whenever the scale changes or the
  // thresholds are cleared: nothing else lowers a threshold's reach, so
  // limits tracked since it last moved are tracked still, and a label
  // whose limits are the last ones its thread tracked at the same value
  // need not take the lock to track them again. Its values are drawn
  // from one count for all layers: a layer made where a freed one was
  // never shows a value the freed one showed.
  std::atomic<std::uint64_t> m_scale_epoch{new_scale_epoch_()};
  static std::uint64_t new_scale_epoch_();
  // How many scale passes have begun: changed under m_mutex, before the
  // pass walks the labels. A label built after a pass that began after it
  // was placed gets that pass's work of its own.
  std::atomic<std::uint32_t> m_scale_checks{0};
  Timer m_animation_clock;
  double m_last_step_time_ms = 0.0;
  std::atomic<std::uint8_t> m_fade_frames{18};
  std::atomic<std::uint8_t> m_move_frames{0};
  std::atomic<std::uint8_t> m_rotate_frames{0};
  mutable std::mutex m_task_mutex;
  pplx::cancellation_token_source m_cancellation;
  pplx::task<void> m_animation_task;
  // Under m_task_mutex: whether the last animation and labelling tasks
  // have begun, and the count of each kind scheduled, by which a dropped
  // one finds itself superseded.
  bool m_animation_started = true;
  std::uint64_t m_animation_tasks = 0;
  bool m_labelling_started = true;
  std::uint64_t m_labelling_tasks = 0;
  mutable std::mutex m_animation_mutex;
  // The list's nodes, under m_animation_mutex as the list is: a placed
  // label joins on the labelling task and leaves on the animation task.
  Node_recycler m_animated_nodes;
  std::unordered_set<int, std::hash<int>, std::equal_to<int>, Node_recycling_allocator<int>>
      m_animated_ids{Node_recycling_allocator<int>(m_animated_nodes)};
  // Under m_animation_mutex: changes whenever a label joins m_animated_ids,
  // or leaves it other than through the step.
  std::uint64_t m_animated_version = 0;
  // The step's own walk over the animated labels, in m_animated_ids' order,
  // with each one's graphic: a step visits every animated label, and
  // copying the set and looking each graphic up every frame cost as much
  // as a fade. Rebuilt when m_animated_version moves on; its graphics are
  // found again when one leaves the layer (graphics_departed_). Only the
  // animation task (one at a time) touches these.
  //
  // Each entry also keeps what the step last read of the label's fade, in
  // the order the step visits the labels (a fade step reads nothing else
  // of a label's state), and, for a label whose state sits in its
  // attributes, the index of the place in m_step_states that says where:
  // both hold while the graphic's attributes_version is `seen`, and the
  // step walks the attributes again only when it has moved on (or the
  // graphic was found again). A placed label holds its state apart, found
  // in two reads: it takes no place there (they would be 96 bytes a label,
  // written and paged in for every label a layer fades in).
  // (The index and the three marks share a word: the step walks these
  // entries every frame, 32 bytes a label.)
  static constexpr std::uint32_t no_state = (1u << 29) - 1;
  struct Animated_label {
    int id;
    // The fade word and full alpha, when both were numbers (a text may
    // fail to read, which the step must meet where it always did).
    std::uint32_t fade_word;
    Graphic_2D* graphic;
    std::uint64_t seen;
    float full_alpha;
    std::uint32_t state : 29;
    bool read : 1;
    bool fade_read : 1;
    // Read as numbers, and no move or turn under way: a fade step changes
    // nothing of it but its alpha (while `seen` holds).
    bool only_fades : 1;
  };
  // Where a label's animation state sits in its graphic's attributes (null
  // where a name is absent), found in one walk over them, or in the values
  // a placed label holds apart.
  struct Label_state {
    Variant* fade = nullptr;
    Variant* full_alpha = nullptr;
    Variant* move_time = nullptr;
    Variant* move_frames = nullptr;
    Variant* move_to_x = nullptr;
    Variant* move_to_y = nullptr;
    Variant* move_from_x = nullptr;
    Variant* move_from_y = nullptr;
    Variant* turn_time = nullptr;
    Variant* turn_frames = nullptr;
    Variant* turn_to = nullptr;
    Variant* turn_from = nullptr;
    // True when the label holds its state apart (only the fade's two
    // places are set then).
    bool find(Graphic_2D& g);

  private:
    Variant** slot_(char a, char b);
  };
  // Kept arrays: a layer's labels fill them each round anew.
  std::vector<Animated_label, Kept_array_allocator<Animated_label>> m_step_labels;
  std::vector<Label_state, Kept_array_allocator<Label_state>> m_step_states;
  // The step's alpha changes, kept between steps with their room: the
  // first step of a layer's labels and their last change as many
  // sequences as there are labels.
  std::unique_ptr<Sequence_alpha_batch> m_step_alphas;
  std::uint64_t m_step_labels_version = 0;
  std::uint64_t m_step_labels_departed = 0;
  bool m_step_labels_found = false;
  // Between a fade's first and last steps its labels mostly only take
  // their group's next alpha, and looking at each one's graphic again (its
  // count, alpha and group: three lines a label) was most of the step.
  // When a walk left every label fading in a group, all of a group's
  // labels at one alpha with one fade word and full alpha, and every
  // member of each group one of its labels, it keeps the groups here with
  // the count of member changes each had then, and the labels read their
  // alphas from their groups from then on. While no count has moved, no
  // entry has changed and no graphic has left, the labels are as the walk
  // left them: a step whose groups all go on fading then gives each group
  // its next alpha, and with it every label in it.
  struct Step_group {
    std::shared_ptr<Sequence_fade_group> group;
    std::uint32_t changes;
    // How many of the walk's labels are in it.
    std::uint32_t labels;
    std::uint32_t fade_word;
    float full_alpha;
    // The members' alpha, and the one this step gives them.
    std::uint8_t alpha;
    std::uint8_t next;
  };
  std::vector<Step_group> m_step_groups;
  bool m_step_groups_hold = false;
  // The groups' labels taken as one, as the walk would take each; false
  // (nothing changed) when one of them must take the walk. `reached` is
  // how far the step came before it was cancelled.
  bool step_groups_as_one_(double elapsed_ms, const pplx::cancellation_token& token,
                           Sequence_alpha_batch& alphas, std::size_t& reached);
  // After a walk that left every label running: whether its groups may be
  // taken as one next time (and then they are kept).
  void keep_step_groups_();
  // Lets the groups go: the walk takes the labels one by one again.
  void drop_step_groups_();
  pplx::task<void> m_labelling_task;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
