// A graphics layer whose graphics are the features of one layer of an
// online feature service, or of a feature collection the application hands
// over. The layer reads the service layer's description at initialisation,
// fetches features by its query mode (the visible extent on demand, the
// whole layer once, or only what selections bring), and answers queries
// and selections by signal. Graphics match service features by the value
// of the layer's object-id field.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QFile;

#include "qt_api/attachment_info.h"
#include "qt_api/edit_capabilities.h"
#include "qt_api/feature_edit_result.h"
#include "qt_api/edit_info.h"
#include "qt_api/editor_tracking_info.h"
#include "qt_api/feature_type.h"
#include "qt_api/field.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/layer_relationship.h"
#include "qt_api/related_record_set.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class DynamicLayerInfo;
class FeatureSet;
class Query;
class TimeExtent;
class TimeInfo;
class Torvik_feature_layer_impl;
class UserCredentials;

enum class QueryMode { OnDemand = 0, SelectionOnly = 1, Snapshot = 2 };
enum class SelectionMethod { Add = 0, New = 1, Subtract = 2 };

class TorvikFeatureLayer : public GraphicsLayer {
  Q_OBJECT
public:
  explicit TorvikFeatureLayer(QObject* parent = nullptr);
  TorvikFeatureLayer(const QString& url, QObject* parent = nullptr);
  // Null credentials are not kept.
  TorvikFeatureLayer(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  TorvikFeatureLayer(const QString& url, UserCredentials* credentials, const RenderingMode& mode,
                     const bool& useAdvancedSymbology, QObject* parent = nullptr);
  TorvikFeatureLayer(const QString& url, UserCredentials* credentials, RenderingMode mode, bool useAdvancedSymbology,
                     double maxAllowableOffset, QObject* parent = nullptr);
  // A feature collection: the definition is read at once; the set is not
  // copied and stays the caller's.
  TorvikFeatureLayer(const QString& layerDefinition, FeatureSet* featureSet, QueryMode mode, QObject* parent = nullptr);
  ~TorvikFeatureLayer() override;

  // Makes this layer a feature collection over the definition; false for
  // an empty definition and for one that describes a group layer.
  bool createFromLayerDefinition(const QString& layerDefinition, const RenderingMode& mode);

  QString capabilities() const;
  QString displayField() const;
  QString objectIdField() const;
  QString typeIdField() const;
  QList<Field> fields() const;
  QList<FeatureType> types() const;
  QList<FeatureTemplate> templates() const;
  QList<LayerRelationship> relationships() const;
  GeometryType geometryType() const;
  bool hasZ() const;
  bool hasM() const;
  bool isDefaultZEnabled() const;
  double defaultZ() const;
  bool isAllowGeometryUpdates() const;
  bool hasAttachments() const;
  bool isTable() const;
  bool isTimeAware() const;
  // The description's, owned by it: null before initialisation and for a
  // layer that does not use time.
  TimeInfo* timeInfo() const;
  TimeExtent* timeExtent() const;
  TimeExtent* timeInterval() const;
  void setTimeInterval(TimeExtent* interval);

  bool isEditable() const;
  EditFieldsInfo editFieldsInfo() const;
  OwnershipBasedAccessControlForFeatures ownershipBasedAccessControlForFeatures() const;
  EditCapabilities editCapabilities(Graphic* graphic) const;
  EditInfo editInfo(Graphic* graphic, const ActionType& action) const;

  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);
  QStringList outFields() const;
  void setOutFields(const QStringList& fields);
  QueryMode operationMode() const;
  void setOperationMode(const QueryMode& mode);
  int bufferFactor() const;
  void setBufferFactor(const int& factor);
  double maxAllowableOffset() const;
  void setMaxAllowableOffset(double offset);
  bool useAdvancedSymbology() const;
  // Throws Exception once the layer is initialised.
  void setUseAdvancedSymbology(const bool& value);
  // Throws Exception unless the layer is still uninitialised; not owned.
  void setDynamicLayerInfo(DynamicLayerInfo* info);

  QList<Graphic*> selectedFeatures() const;
  // Adds the graphic selected; −1 for one the layer cannot take.
  qint64 addSelectedGraphic(Graphic* graphic);
  void clearSelection();
  void clearFeatures();
  Graphic* createFeatureWithTemplate(const FeatureTemplate& featureTemplate, const Geometry& geometry,
                                     QObject* parent = nullptr) const;
  Graphic* createFeatureWithType(const FeatureType& type, const Geometry& geometry, QObject* parent = nullptr) const;

  void queryFeatures(const Query& query);
  void selectFeatures(const Query& query, const SelectionMethod& method);
  void requery();
  void refresh();

  void queryRelatedRecords(const QList<int>& objectIds, const int& relationshipId, const QStringList& outFields,
                           const bool& returnGeometry);
  void applyEdits(const QList<Graphic*>& adds, const QList<Graphic*>& deletes, const QList<Graphic*>& updates);
  // An empty content type is read from the file, else
  // "application/octet-stream".
  void addAttachment(const int& featureId, QFile& file, const QString& contentType);
  void deleteAttachments(const int& featureId, const QList<int>& attachmentIds);
  void queryAttachmentInfos(const int& featureId);
  // The attachment's bytes; blocks until the download ends.
  QByteArray retrieveAttachment(int featureId, int attachmentId) const;
  QString attachmentURL(int featureId, int attachmentId) const;
  QString attachmentURL(Graphic* graphic, int attachmentId) const;

signals:
  void queryFeaturesComplete(Gavlin::FeatureSet* result);
  void selectFeaturesComplete(Gavlin::FeatureSet* result);
  void selectFeatureComplete(Gavlin::FeatureSet* result);
  void queryFeaturesError(const Gavlin::ServiceError& error);
  void selectFeaturesError(const Gavlin::ServiceError& error);
  void featureLayerError(const Gavlin::ServiceError& error);
  void applyEditsComplete(const QVector<QList<Gavlin::FeatureEditResult>>& results);
  void applyEditsError(const Gavlin::ServiceError& error);
  void addAttachmentComplete(const Gavlin::FeatureEditResult& result);
  void addAttachmentError(const Gavlin::ServiceError& error);
  void deleteAttachmentsComplete(const QList<Gavlin::FeatureEditResult>& results);
  void deleteAttachmentsError(const Gavlin::ServiceError& error);
  void queryAttachmentInfosComplete(const QList<Gavlin::AttachmentInfo>& infos);
  void queryAttachmentInfosError(const Gavlin::ServiceError& error);
  void queryRelatedRecordsComplete(Gavlin::RelatedRecordSet* result);
  void queryRelatedRecordsError(const Gavlin::ServiceError& error);

private:
  TorvikFeatureLayer(Torvik_feature_layer_impl* impl, QObject* parent);
  void initConnections();
  Torvik_feature_layer_impl* feature_impl() const;
};

} // namespace Gavlin

// The edit results travel in queued signals (attachment infos are declared
// with their class).
Q_DECLARE_METATYPE(Gavlin::FeatureEditResult)
