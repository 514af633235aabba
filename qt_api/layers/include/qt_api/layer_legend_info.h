// A map service's legend: per sub-layer, the swatches that explain its
// drawing, as the service's "/legend" answer lists them. Plain values with
// deep copies.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace Gavlin {

class Legend_item_info_impl;
class Layer_legend_info_impl;
class Layer_legend_info_collection_impl;

class LegendItemInfo {
public:
  LegendItemInfo();
  explicit LegendItemInfo(std::shared_ptr<Legend_item_info_impl> impl);
  LegendItemInfo(const LegendItemInfo& other);
  LegendItemInfo(LegendItemInfo&& other) noexcept;
  LegendItemInfo& operator=(const LegendItemInfo& other);
  LegendItemInfo& operator=(LegendItemInfo&& other) noexcept;
  ~LegendItemInfo();

  QString contentType() const;
  QString imageUrl() const;
  QString label() const;
  QImage image() const;
  QStringList values() const;
  void fromJson(const QString& json);
  QString toJson() const;
  bool isEmpty() const;
  void clear();
  std::shared_ptr<Legend_item_info_impl> getImpl() const { return impl_; }
  void setImpl(Legend_item_info_impl* impl);

private:
  std::shared_ptr<Legend_item_info_impl> impl_;
};

class LayerLegendInfo {
public:
  LayerLegendInfo();
  explicit LayerLegendInfo(std::shared_ptr<Layer_legend_info_impl> impl);
  LayerLegendInfo(const LayerLegendInfo& other);
  LayerLegendInfo(LayerLegendInfo&& other) noexcept;
  LayerLegendInfo& operator=(const LayerLegendInfo& other);
  LayerLegendInfo& operator=(LayerLegendInfo&& other) noexcept;
  ~LayerLegendInfo();

  int layerId() const;
  QString layerName() const;
  QString layerType() const;
  QString serviceUrl() const;
  QList<LegendItemInfo> legendItemInfos() const;
  double minScale() const;
  double maxScale() const;
  void fromJson(const QString& json, const QString& serviceUrl);
  QString toJson() const;
  bool isEmpty() const;
  void clear();
  std::shared_ptr<Layer_legend_info_impl> getImpl() const { return impl_; }
  void setImpl(Layer_legend_info_impl* impl);

private:
  std::shared_ptr<Layer_legend_info_impl> impl_;
};

class LayerLegendInfoCollection {
public:
  LayerLegendInfoCollection();
  explicit LayerLegendInfoCollection(std::shared_ptr<Layer_legend_info_collection_impl> impl);
  LayerLegendInfoCollection(const LayerLegendInfoCollection& other);
  LayerLegendInfoCollection(LayerLegendInfoCollection&& other) noexcept;
  LayerLegendInfoCollection& operator=(const LayerLegendInfoCollection& other);
  LayerLegendInfoCollection& operator=(LayerLegendInfoCollection&& other) noexcept;
  ~LayerLegendInfoCollection();

  // Drops the earlier entries; entries that read as empty are skipped.
  void fromJson(const QString& json, const QString& serviceUrl);
  // A copy of the first entry with the id; an empty entry when none.
  LayerLegendInfo layerLegendInfo(int layerId) const;
  QList<LayerLegendInfo> layerLegendInfos() const;
  bool isEmpty() const;
  void clear();
  std::shared_ptr<Layer_legend_info_collection_impl> getImpl() const { return impl_; }
  void setImpl(Layer_legend_info_collection_impl* impl);

private:
  std::shared_ptr<Layer_legend_info_collection_impl> impl_;
};

} // namespace Gavlin
