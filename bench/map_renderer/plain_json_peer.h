// The RapidJSON side of the JSON benchmarks: a parsed document's values
// copied into plain records, the work a reader of the same document does
// besides parsing. Include after RapidJSON's document header.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench_json {

// Every value of an object, kept in plain records.
struct Plain_object {
  std::string type;
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, bool>> flags;
  std::vector<std::pair<std::string, std::vector<double>>> lists;
  std::vector<std::pair<std::string, std::vector<Plain_object>>> children;
};

inline void copy_value(const std::string& name, const rapidjson::Value& v, Plain_object& out);

inline Plain_object copy_object(const rapidjson::Value& object)
{
  Plain_object out;
  for (const auto& m : object.GetObject()) {
    const std::string name(m.name.GetString(), m.name.GetStringLength());
    if (name == "type" && m.value.IsString())
      out.type.assign(m.value.GetString(), m.value.GetStringLength());
    else
      copy_value(name, m.value, out);
  }
  return out;
}

inline void copy_value(const std::string& name, const rapidjson::Value& v, Plain_object& out)
{
  if (v.IsNumber())
    out.numbers.emplace_back(name, v.GetDouble());
  else if (v.IsString())
    out.texts.emplace_back(name, std::string(v.GetString(), v.GetStringLength()));
  else if (v.IsBool())
    out.flags.emplace_back(name, v.GetBool());
  else if (v.IsObject())
    out.children.emplace_back(name, std::vector<Plain_object>{copy_object(v)});
  else if (v.IsArray()) {
    const auto array = v.GetArray();
    if (!array.Empty() && array[0].IsNumber()) {
      std::vector<double> list;
      for (const auto& e : array)
        list.push_back(e.IsNumber() ? e.GetDouble() : 0);
      out.lists.emplace_back(name, std::move(list));
    } else {
      std::vector<Plain_object> objects;
      for (const auto& e : array)
        if (e.IsObject())
          objects.push_back(copy_object(e));
      out.children.emplace_back(name, std::move(objects));
    }
  }
}

} // namespace bench_json
