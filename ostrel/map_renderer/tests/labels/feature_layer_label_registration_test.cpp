// A feature layer's registration with the label engine: the data source
// the engine then holds, the row changes it forwards as feature updates,
// what unregistration takes back, and the check that a label class reads
// only fields the layer has.
#include "feature_layer_label_support.h"

#include "geometry/point.h"

using namespace feature_label_test;

namespace {

class Label_registration_test : public Label_cache_test {
protected:
  void SetUp() override
  {
    Label_cache_test::SetUp();
    open_layer("blocks_layer.json");
    import(R"({"attributes":{"OBJECTID":1,"NAME":"a"},"geometry":{"x":1,"y":1}},
              {"attributes":{"OBJECTID":2,"NAME":"b"},"geometry":{"x":2,"y":2}},
              {"attributes":{"OBJECTID":3,"NAME":"c"},"geometry":{"x":3,"y":3}})");
    engine_ = std::make_shared<labelable_fakes::Recording_engine>();
  }
  // Every id the engine was asked to update, in order.
  std::vector<L::Feature_id> updated() const
  {
    std::vector<L::Feature_id> all;
    for (const auto& list : engine_->updated_features())
      all.insert(all.end(), list.begin(), list.end());
    return all;
  }
  void rename(long long id, const std::string& name) { source_->update_row(id, {{"NAME", name}}); }

  std::shared_ptr<labelable_fakes::Recording_engine> engine_;
  M::Feature_layer_label_registration registration_;
};

TEST_F(Label_registration_test, row_changes_reach_the_engine_as_feature_updates)
{
  const int id = registration_.register_with(engine_, layer_, source_.get());
  EXPECT_EQ(registration_.data_source_id(), id);
  const auto held = engine_->held_source(id);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->m_id, id);

  {
    Feature_cache::Transaction transaction(cache_);
    rename(3, "c2");
    rename(1, "a2");
    rename(2, "b2");
    transaction.commit();
  }
  EXPECT_EQ(updated(), (std::vector<L::Feature_id>{{id, 3}, {id, 1}, {id, 2}}));
  source_->delete_rows_({2}, false);
  EXPECT_EQ(updated().back(), L::Feature_id(id, 2));

  // The engine reads the changed rows back through the data source it holds.
  L::Feature_parts<2> feature;
  const auto cls = label_class();
  held->set_query(*cls, view({0, 0, 100, 100}), {{id, 1}}, nullptr);
  ASSERT_TRUE(held->get_next_feature(feature));
  EXPECT_EQ(feature.get_text(), "a2");
  EXPECT_FALSE(held->get_next_feature(feature));

  // A change list without rows asks for everything again.
  source_->dispatch_data_changed_({}, G::Envelope(), true);
  engine_->update_labels();
  EXPECT_EQ(engine_->applied.back(), "reload empty");
}

TEST_F(Label_registration_test, after_unregistration_edits_reach_no_engine)
{
  const int id = registration_.register_with(engine_, layer_, source_.get());
  registration_.unregister_from(engine_, source_.get());
  EXPECT_EQ(registration_.data_source_id(), -1);
  rename(1, "later");
  EXPECT_TRUE(engine_->updated_features().empty());
  engine_->update_labels();
  EXPECT_EQ(engine_->applied, (std::vector<std::string>{"add_source " + std::to_string(id),
                                                        "remove_source " + std::to_string(id)}));
  EXPECT_FALSE(engine_->held_source(id));

  // Once more, the engine gets nothing to remove.
  registration_.unregister_from(engine_, source_.get());
  engine_->update_labels();
  EXPECT_EQ(engine_->applied.size(), 2u);
}

TEST_F(Label_registration_test, a_second_registration_replaces_the_first_callback)
{
  registration_.register_with(engine_, layer_, source_.get());
  const int second = registration_.register_with(engine_, layer_, source_.get());
  rename(1, "once");
  EXPECT_EQ(updated(), (std::vector<L::Feature_id>{{second, 1}}));
}

TEST_F(Label_registration_test, a_notification_after_the_engine_went_is_ignored)
{
  registration_.register_with(engine_, layer_, source_.get());
  std::weak_ptr<labelable_fakes::Recording_engine> gone = engine_;
  engine_.reset();
  ASSERT_TRUE(gone.expired());
  EXPECT_NO_THROW(rename(1, "nobody listens"));
  registration_.unregister_from(nullptr, source_.get());
}

TEST_F(Label_registration_test, label_classes_may_read_only_the_layers_fields)
{
  std::unordered_set<std::string> fields;
  for (const auto& field : source_->get_table()->describe().get_fields()) {
    std::string name = field.get_name();
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fields.insert(name);
  }
  const struct {
    const char* expression;
    const char* where;
    bool passes;
  } cases[] = {
      {"[name]", "", true}, // the field is NAME
      {"[NAME] CONCAT [Floors]", "", true},
      {"[missing]", "", false},
      {"[NAME] CONCAT [missing]", "", false},
      {"\"fixed text\"", "", true},
      {"[NAME]", "missing = 1", false}, // the drawing queries would read it
      {"[NAME]", "Floors > 1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(M::verify_label_fields(*label_class(c.expression, c.where), fields), c.passes);
  }
}

} // namespace
