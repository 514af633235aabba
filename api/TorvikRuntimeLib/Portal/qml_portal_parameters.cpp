// The portal parameter wrappers: the setter rule over each parameter set.
#include "qml_portal_parameters.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>

// PortalSearchParameters.

QmlPortalSearchParameters::QmlPortalSearchParameters(QObject* parent) : QmlPortalRestValue(parent) {}

// Starts from an existing parameter set. No change signals are sent during construction, as
// nothing can be connected to the new object yet.
QmlPortalSearchParameters::QmlPortalSearchParameters(const Gavlin::PortalSearchParameters& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// The helper gets the object that signals, the object that holds the value, the new value, and
// then the getter, setter and signal of one property. The setters below that call it follow the
// same order.
void QmlPortalSearchParameters::setLimit(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalSearchParameters::limit, &Gavlin::PortalSearchParameters::setLimit,
             &QmlPortalSearchParameters::limitChanged);
}

void QmlPortalSearchParameters::setQuery(const QString& value)
{
  // Query and sort field are both strings, so a getter or setter taken from the wrong one would
  // still compile. Check all three names when copying such a call.
  setChanged(this, &value_, value, &Gavlin::PortalSearchParameters::query, &Gavlin::PortalSearchParameters::setQuery,
             &QmlPortalSearchParameters::queryChanged);
}

void QmlPortalSearchParameters::setSortField(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalSearchParameters::sortField,
             &Gavlin::PortalSearchParameters::setSortField, &QmlPortalSearchParameters::sortFieldChanged);
}

void QmlPortalSearchParameters::setStart(int value)
{
  // Start and limit are both ints, so the compiler would not notice if they were swapped here.
  setChanged(this, &value_, value, &Gavlin::PortalSearchParameters::start, &Gavlin::PortalSearchParameters::setStart,
             &QmlPortalSearchParameters::startChanged);
}

// PortalAnalyzeParameters.

QmlPortalAnalyzeParameters::QmlPortalAnalyzeParameters(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalAnalyzeParameters::QmlPortalAnalyzeParameters(const Gavlin::PortalAnalyzeParameters& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// Written out by hand because the property uses the QML enum while the parameter set stores the
// Gavlin one, so a cast is needed in between.
void QmlPortalAnalyzeParameters::setFileType(QmlEnums::PortalFileType value)
{
  // QML can pass a number that is no enumerator. A rejected value leaves the stored type alone and
  // sends no signal; Q_FUNC_INFO tells the check which setter was called.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // Writing the current value again stops here, which also ends a chain of bindings that write to
  // each other.
  if (fileType() == value)
    return;
  // The cast carries over only the number, so both enums must give the same value to the same file
  // type. An enumerator inserted in just one of them would silently select another type.
  value_.setFileType(static_cast<Gavlin::PortalFileType>(value));
  emit fileTypeChanged();
}

void QmlPortalAnalyzeParameters::setItemId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalAnalyzeParameters::itemId,
             &Gavlin::PortalAnalyzeParameters::setItemId, &QmlPortalAnalyzeParameters::itemIdChanged);
}

// PortalPublishItemParameters.

QmlPortalPublishItemParameters::QmlPortalPublishItemParameters(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalPublishItemParameters::QmlPortalPublishItemParameters(const Gavlin::PortalPublishItemParameters& value,
                                                               QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// The same steps as in the analyze parameters, and the order matters: the value is checked first,
// so that an unaccepted number is never compared, cast or stored.
void QmlPortalPublishItemParameters::setFileType(QmlEnums::PortalFileType value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  if (fileType() == value)
    return;
  value_.setFileType(static_cast<Gavlin::PortalFileType>(value));
  // Sent after the value is stored, so a handler that reads fileType gets the new one.
  emit fileTypeChanged();
}

void QmlPortalPublishItemParameters::setItemId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalPublishItemParameters::itemId,
             &Gavlin::PortalPublishItemParameters::setItemId, &QmlPortalPublishItemParameters::itemIdChanged);
}

void QmlPortalPublishItemParameters::setOutputType(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalPublishItemParameters::outputType,
             &Gavlin::PortalPublishItemParameters::setOutputType, &QmlPortalPublishItemParameters::outputTypeChanged);
}

// Takes the complete map. There is no call for a single key, so a caller who changes one entry
// passes the others along as well.
void QmlPortalPublishItemParameters::setPublishParameters(const QVariantMap& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalPublishItemParameters::publishParameters,
             &Gavlin::PortalPublishItemParameters::setPublishParameters,
             &QmlPortalPublishItemParameters::publishParametersChanged);
}

// PortalShareItemParameters.

QmlPortalShareItemParameters::QmlPortalShareItemParameters(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalShareItemParameters::QmlPortalShareItemParameters(const Gavlin::PortalShareItemParameters& value,
                                                           QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// Independent of groups and org: setting one of the three does not adjust the others here.
void QmlPortalShareItemParameters::setEveryone(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalShareItemParameters::everyone,
             &Gavlin::PortalShareItemParameters::setEveryone, &QmlPortalShareItemParameters::everyoneChanged);
}

// Takes the whole list of groups; nothing here adds or removes a single one.
void QmlPortalShareItemParameters::setGroups(const QStringList& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalShareItemParameters::groups,
             &Gavlin::PortalShareItemParameters::setGroups, &QmlPortalShareItemParameters::groupsChanged);
}

void QmlPortalShareItemParameters::setOrg(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalShareItemParameters::org, &Gavlin::PortalShareItemParameters::setOrg,
             &QmlPortalShareItemParameters::orgChanged);
}

// PortalAddResourceParameters.

QmlPortalAddResourceParameters::QmlPortalAddResourceParameters(QObject* parent) : QmlPortalRestValue(parent) {}

// The base is given only the parent; the parameter set itself is kept in this class, and the
// setters below change that member.
QmlPortalAddResourceParameters::QmlPortalAddResourceParameters(const Gavlin::PortalAddResourceParameters& value,
                                                               QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

void QmlPortalAddResourceParameters::emitAllChanged()
{
  QmlPortalRestValue::emitAllChanged();
  emit fileChanged();
  emit keyChanged();
  emit textChanged();
}

void QmlPortalAddResourceParameters::setFile(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalAddResourceParameters::file,
             &Gavlin::PortalAddResourceParameters::setFile, &QmlPortalAddResourceParameters::fileChanged);
}

// Does not go through the shared helper, because the property is a URL while the parameter set
// receives what contentPath makes of it.
void QmlPortalAddResourceParameters::setFileContentPath(const QUrl& value)
{
  value_.setFileContentPath(contentPath(value));
  // Sent on each write, even when the URL is the same as before. A handler of this signal that
  // writes the property again without a check would recurse without end.
  emit fileContentPathChanged();
}

// Setting the text does not clear a content path set earlier, nor the other way round; each setter
// touches only its own value.
void QmlPortalAddResourceParameters::setFileContentText(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalAddResourceParameters::fileContentText,
             &Gavlin::PortalAddResourceParameters::setFileContentText,
             &QmlPortalAddResourceParameters::fileContentTextChanged);
}

void QmlPortalAddResourceParameters::setKey(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalAddResourceParameters::key,
             &Gavlin::PortalAddResourceParameters::setKey, &QmlPortalAddResourceParameters::keyChanged);
}

// Separate from fileContentText: both are strings on the same parameter set, so take care to use
// the matching getter, setter and signal.
void QmlPortalAddResourceParameters::setText(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalAddResourceParameters::text,
             &Gavlin::PortalAddResourceParameters::setText, &QmlPortalAddResourceParameters::textChanged);
}
