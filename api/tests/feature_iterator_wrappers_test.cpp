// Walking a result's features from QML: `each` hands every feature to a
// JavaScript function in order (never on an empty iterator, not at all for
// a value that is no function), aggregate iterators answer empty maps at
// their end, a result's iterator reads are wrappers over one iterator, and
// an edit error reads its code and description from JSON.
#include "declaring_test.h"
#include "quenfel_test_support.h"

#include "qt_api/internal/feature_result_impl.h"

#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_edit_error.h>
#include <TorvikRuntimeLib/Features/qml_feature_factory.h>
#include <TorvikRuntimeLib/Features/qml_feature_iterator.h>
#include <TorvikRuntimeLib/Features/qml_feature_result.h>

#include <qt_api/feature_iterator.h>

#include <QJSValue>

#include <memory>
#include <vector>

using namespace Quenfel_test;

namespace {

class Quenfel_feature_iterators : public Declaring_test {
protected:
  // Three features named a, b and c, owned by the fixture.
  void SetUp() override
  {
    Declaring_test::SetUp();
    for (const char* name : {"a", "b", "c"}) {
      auto* feature = new Gavlin::Feature(&owner_);
      feature->setAttributes({{"name", QString::fromLatin1(name)}});
      features_ << feature;
    }
  }

  // The names the function saw, calling `each` on the wrapper from QML.
  QStringList names_seen_by_each(QObject* wrapper, const char* argument = "function (f) { seen.push(f.attributes ? "
                                                                          "f.attributes.name : f.name) }")
  {
    QJSValue seen = engine_->newArray();
    engine_->globalObject().setProperty(QStringLiteral("seen"), seen);
    QJSValue object = engine_->newQObject(wrapper);
    QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::CppOwnership);
    QJSValue function = engine_->evaluate(QStringLiteral("(%1)").arg(QString::fromLatin1(argument)));
    const QJSValue result = object.property(QStringLiteral("each")).callWithInstance(object, {function});
    EXPECT_FALSE(result.isError()) << result.toString().toStdString();
    return seen.toVariant().toStringList();
  }

  QObject owner_;
  QList<Gavlin::Feature*> features_;
};

TEST_F(Quenfel_feature_iterators, each_hands_every_feature_to_the_function_in_order)
{
  Gavlin::FeatureQueryIterator api(features_, &owner_);
  QmlFeatureQueryIterator iterator(&api, nullptr);
  EXPECT_EQ(iterator.size(), QStringLiteral("3"));
  std::unique_ptr<QmlFeature>(iterator.next()); // each starts from the front all the same
  EXPECT_EQ(names_seen_by_each(&iterator), (QStringList{"a", "b", "c"}));
  EXPECT_FALSE(iterator.hasNext()) << "left after its last item";

  // Not a function: nothing happens, and the iterator stays where it was.
  iterator.reset();
  std::unique_ptr<QmlFeature>(iterator.next());
  EXPECT_TRUE(names_seen_by_each(&iterator, "5").isEmpty());
  std::unique_ptr<QmlFeature> second(iterator.next());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->attributeValue(QStringLiteral("name")).toString(), QStringLiteral("b"));

  Gavlin::FeatureQueryIterator empty(QList<Gavlin::Feature*>{}, &owner_);
  QmlFeatureQueryIterator none(&empty, nullptr);
  EXPECT_TRUE(names_seen_by_each(&none).isEmpty());

  // Two nexts after a reset: two wrappers for the first and the second.
  iterator.reset();
  std::unique_ptr<QmlFeature> one(iterator.next());
  std::unique_ptr<QmlFeature> two(iterator.next());
  EXPECT_NE(one.get(), two.get());
  EXPECT_EQ(two->rtFeature(), features_[1]);
  std::unique_ptr<QmlFeature> first(iterator.first());
  EXPECT_EQ(first->rtFeature(), features_[0]);
}

TEST_F(Quenfel_feature_iterators, aggregate_iterators_give_maps_and_an_empty_one_at_the_end)
{
  Gavlin::AggregateFeatureIterator api(QList<QVariantMap>{{{"name", "x"}}, {{"name", "y"}}}, &owner_);
  QmlAggregateFeatureIterator iterator(&api, nullptr);
  EXPECT_EQ(iterator.size(), QStringLiteral("2"));
  EXPECT_EQ(names_seen_by_each(&iterator), (QStringList{"x", "y"}));
  EXPECT_TRUE(iterator.next().isEmpty());
  EXPECT_EQ(iterator.first().value("name").toString(), QStringLiteral("x"));
}

TEST_F(Quenfel_feature_iterators, the_factory_follows_the_kind_and_a_results_iterator_is_shared)
{
  Gavlin::FeatureIterator plain(&owner_);
  std::unique_ptr<QmlFeatureIterator> base(QmlFeatureIteratorFactory::create(&plain, nullptr));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->iteratorType(), QmlEnums::FeatureIteratorTypeNoType);
  EXPECT_STREQ(base->metaObject()->className(), "QmlFeatureIterator");
  EXPECT_EQ(QmlFeatureIteratorFactory::create(nullptr, nullptr), nullptr);

  std::shared_ptr<Gavlin::FeatureResult> api(Gavlin::create_feature_result(features_, nullptr));
  QmlFeatureResult result(api, nullptr);
  EXPECT_EQ(result.featureCount(), QStringLiteral("3"));
  std::unique_ptr<QmlFeatureIterator> one(result.iterator());
  std::unique_ptr<QmlFeatureIterator> two(result.iterator());
  ASSERT_TRUE(one && two);
  EXPECT_NE(one.get(), two.get());
  auto* first = qobject_cast<QmlFeatureQueryIterator*>(one.get());
  auto* second = qobject_cast<QmlFeatureQueryIterator*>(two.get());
  ASSERT_TRUE(first && second);
  first->reset();
  std::unique_ptr<QmlFeature> a(first->next());
  std::unique_ptr<QmlFeature> b(second->next());
  EXPECT_EQ(b->rtFeature(), features_[1]) << "advancing one advances the other";

  EXPECT_EQ(QmlFeatureFactory::create(QStringLiteral("Feature"), {}, nullptr), nullptr);
  EXPECT_TRUE(QmlFeatureFactory::isFeatureObject(QStringLiteral("GeodatabaseFeature")));
}

TEST(Quenfel_feature_edit_errors, code_and_description_come_from_json)
{
  QmlFeatureEditError error;
  EXPECT_EQ(error.code(), -1);
  error.setJson({{"code", 1003}, {"description", "Operation rolled back."}});
  EXPECT_EQ(error.code(), 1003);
  EXPECT_EQ(error.description(), QStringLiteral("Operation rolled back."));
}

} // namespace
