// The core renderer as graphics and feature layers hold it: its kind and
// the renderer JSON it was made from. Choosing a symbol per graphic from
// attribute values belongs to the kinds that derive from it; until they
// exist a renderer keeps its JSON object as given, so that a layer's
// drawing information survives a read and a write unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

enum class Renderer_type : std::int32_t {
  simple = 1,
  unique_value = 2,
  class_breaks = 3,
  dictionary = 4,
  temporal = 5
};

class Renderer {
  struct Private_key {};

public:
  // The kind named by the object's "type" member (compared without regard
  // to case; the temporal kind has no JSON name). Empty when the text is no
  // object or names no kind.
  static std::shared_ptr<Renderer> create_from_JSON(const std::string& text);
  // A renderer of the kind whose object holds just its "type".
  static std::shared_ptr<Renderer> create(Renderer_type type);
  // The kind for a "type" value; false when none matches.
  static bool type_from_name(const std::string& name, Renderer_type& type);

  Renderer(Private_key, Renderer_type type, std::string json);
  virtual ~Renderer() = default;

  Renderer_type renderer_type() const { return type_; }
  // Replaces the held object; Invalid_argument_exception when the text is
  // not a JSON object, with the renderer left unchanged.
  virtual void from_JSON(const std::string& text);
  virtual std::string to_JSON() const { return json_; }
  virtual std::shared_ptr<Renderer> clone() const;

  bool changed() const { return changed_; }
  void set_changed(bool changed) { changed_ = changed; }

private:
  Renderer_type type_;
  std::string json_;
  bool changed_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
