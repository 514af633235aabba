// Every enumeration QML passes to or reads from the wrappers, gathered in one
// holder registered as the uncreatable type "Enums". Keys are the
// enumeration's name followed by the value's name, so all are unique in the
// holder; an enumeration that mirrors a public API one keeps its values one
// for one, so wrappers convert by number.
#pragma once

#include <QMetaEnum>
#include <QObject>

// Gives QML one place to find the numbers that wrappers exchange with the public API. The
// enumerations are unscoped, so their keys land directly in the class scope and must differ from
// one another there; the repeated enumeration name ensures that. Q_ENUM records keys and values in
// the gadget's meta-object, where QML resolves a key and isQmlEnumValue looks a number up.
// Wrappers such as QmlTimeOptions cast between these types and the runtime's by number, so a value
// changed here shifts its meaning without a compile error. The class holds no data.
class QmlEnums {
  Q_GADGET

public:
  // Each has a fixed int underlying type: QML hands an enumeration property
  // or argument whatever number a script holds (-1, or NaN as the lowest
  // int), and only then is every such number a value of the enumeration for
  // the moc code and the wrappers to read; left to the compiler, these
  // enumerations get an unsigned type and such a number lies outside their
  // range.
  enum ActionType : int {
    // Zero is an ordinary choice here, not an absence, so a script has to compare with the key: a
    // bare truth test on the value would treat a creation as nothing.
    ActionTypeCreation = 0,
    ActionTypeEdit = 1,
  };
  // Each enumeration needs its own Q_ENUM, placed after the declaration. Without it the keys are
  // missing from the meta-object, QML reads them as undefined, and isQmlEnumValue does not compile
  // for that type.
  Q_ENUM(ActionType)

  enum AngularUnitCode : int {
    // The numbers are codes rather than positions and have gaps: 9107, 9108, 9110 and 9111 are not
    // listed, so isQmlEnumValue refuses them. Zero is not a member either, which means a
    // zero-initialised variable of this type holds no valid unit.
    AngularUnitCodeRadian = 9101,
    AngularUnitCodeDegree = 9102,
    AngularUnitCodeMinute = 9103,
    AngularUnitCodeSecond = 9104,
    AngularUnitCodeGrad = 9105,
    AngularUnitCodeGon = 9106,
    AngularUnitCodeMicroradian = 9109,
    AngularUnitCodeMinuteCentesimal = 9112,
    AngularUnitCodeSecondCentesimal = 9113,
    AngularUnitCodeMil6400 = 9114,
  };
  Q_ENUM(AngularUnitCode)

  enum AnimationMode : int {
    AnimationModeNoAnimation = 0,
    AnimationModeAnimate = 1,
  };
  Q_ENUM(AnimationMode)

  enum ApplyEditsStatus : int {
    // Ready 0, InProgress 1, Completed 2, Errored 3 is the pattern that many of the task status
    // enumerations below repeat. Scripts see plain numbers, so comparing this status with
    // FindStatusCompleted also works, by coincidence of the value 2. Use the matching prefix
    // anyway, since several other status enumerations number their states differently.
    ApplyEditsStatusReady = 0,
    ApplyEditsStatusInProgress = 1,
    ApplyEditsStatusCompleted = 2,
    ApplyEditsStatusErrored = 3,
  };
  Q_ENUM(ApplyEditsStatus)

  enum AreaUnitCode : int {
    // These run without a gap from 109401 to 109461. They cannot be computed from the matching
    // length unit: LinearUnitCodeFoot is 9002 while AreaUnitCodeSquareFoot is 109405, and
    // LinearUnitCodeMeter is 9001 while AreaUnitCodeSquareMeter is 109404. A conversion between
    // the two kinds needs a table.
    AreaUnitCodeHectare = 109401,
    AreaUnitCodeAcre = 109402,
    AreaUnitCodeAcreUS = 109403,
    AreaUnitCodeSquareMeter = 109404,
    AreaUnitCodeSquareFoot = 109405,
    AreaUnitCodeSquareFootUS = 109406,
    AreaUnitCodeSquareFootClarke = 109407,
    AreaUnitCodeSquareFathom = 109408,
    AreaUnitCodeSquareNauticalMile = 109409,
    AreaUnitCodeSquareMeterGerman = 109410,
    // The underscore belongs to the key that scripts write, so renaming it to match its neighbours
    // would break QML that uses it.
    AreaUnitCodeSquareChain_US = 109411,
    AreaUnitCodeSquareLinkUS = 109412,
    AreaUnitCodeSquareMileUS = 109413,
    AreaUnitCodeSquareKilometer = 109414,
    AreaUnitCodeSquareYardClarke = 109415,
    AreaUnitCodeSquareChainClarke = 109416,
    AreaUnitCodeSquareLinkClarke = 109417,
    AreaUnitCodeSquareYardSears = 109418,
    AreaUnitCodeSquareFootSears = 109419,
    AreaUnitCodeSquareChainSears = 109420,
    AreaUnitCodeSquareLinkSears = 109421,
    AreaUnitCodeSquareYardBenoitA = 109422,
    AreaUnitCodeSquareFootBenoitA = 109423,
    AreaUnitCodeSquareChainBenoitA = 109424,
    AreaUnitCodeSquareLinkBenoitA = 109425,
    AreaUnitCodeSquareYardBenoitB = 109426,
    AreaUnitCodeSquareFootBenoitB = 109427,
    AreaUnitCodeSquareChainBenoitB = 109428,
    AreaUnitCodeSquareLinkBenoitB = 109429,
    AreaUnitCodeSquareFoot1865 = 109430,
    AreaUnitCodeSquareFootIndian = 109431,
    AreaUnitCodeSquareFootIndian1937 = 109432,
    AreaUnitCodeSquareFootIndian1962 = 109433,
    AreaUnitCodeSquareFootIndian1975 = 109434,
    AreaUnitCodeSquareYardIndian = 109435,
    AreaUnitCodeSquareYardIndian1937 = 109436,
    AreaUnitCodeSquareYardIndian1962 = 109437,
    AreaUnitCodeSquareYardIndian1975 = 109438,
    AreaUnitCodeSquareMileStatute = 109439,
    AreaUnitCodeSquareFootGoldCoast = 109440,
    AreaUnitCodeSquareFootBritish1936 = 109441,
    AreaUnitCodeSquareYard = 109442,
    AreaUnitCodeSquareYardUS = 109443,
    AreaUnitCodeSquareChain = 109444,
    AreaUnitCodeSquareLink = 109445,
    AreaUnitCodeSquareYardSears1922Trunc = 109446,
    AreaUnitCodeSquareFootSears1922Trunc = 109447,
    AreaUnitCodeSquareChainSears1922Trunc = 109448,
    AreaUnitCodeSquareLinkSears1922Trunc = 109449,
    AreaUnitCodeSquareDecimeter = 109450,
    AreaUnitCodeSquareCentimeter = 109451,
    AreaUnitCodeSquareMillimeter = 109452,
    AreaUnitCodeSquareInch = 109453,
    AreaUnitCodeSquareInchUS = 109454,
    AreaUnitCodeSquareRod = 109455,
    AreaUnitCodeSquareRodUS = 109456,
    AreaUnitCodeSquareNauticalMileUS = 109457,
    AreaUnitCodeSquareNauticalMileUK = 109458,
    AreaUnitCodeSquareSmoot = 109459,
    AreaUnitCodeSquareKm50 = 109460,
    AreaUnitCodeSquareKm150 = 109461,
  };
  Q_ENUM(AreaUnitCode)

  enum AttachmentEditStatus : int {
    AttachmentEditStatusReady = 0,
    AttachmentEditStatusInProgress = 1,
    AttachmentEditStatusCompleted = 2,
    AttachmentEditStatusErrored = 3,
  };
  Q_ENUM(AttachmentEditStatus)

  enum AttributeUnits : int {
    // Not interchangeable with the other unit lists in this holder. Feet is 1 here, 0 in
    // DirectionsLengthUnit and 3 in WexoUnit, so a number carried from one to another stays valid
    // but names a different unit.
    AttributeUnitsUnknown = 0,
    AttributeUnitsFeet = 1,
    AttributeUnitsMiles = 2,
    AttributeUnitsMeters = 3,
    AttributeUnitsKilometers = 4,
    AttributeUnitsNauticalMiles = 5,
    AttributeUnitsDecimalDegrees = 6,
    AttributeUnitsMinutes = 7,
    AttributeUnitsHours = 8,
  };
  Q_ENUM(AttributeUnits)

  enum AuthenticationType : int {
    // QmlUserCredentials::type casts the runtime's number straight to this type and answers 0 when
    // its credentials are gone, so NoType has to stay at 0.
    AuthenticationTypeNoType = 0,
    AuthenticationTypeToken = 1,
    AuthenticationTypeHTTP = 2,
  };
  Q_ENUM(AuthenticationType)

  enum AutoPanMode : int {
    AutoPanModeOff = 0,
    AutoPanModeDefault = 1,
    AutoPanModeNavigation = 2,
    AutoPanModeCompass = 3,
  };
  Q_ENUM(AutoPanMode)

  enum BatchGeocodeStatus : int {
    BatchGeocodeStatusReady = 0,
    BatchGeocodeStatusInProgress = 1,
    BatchGeocodeStatusCompleted = 2,
    BatchGeocodeStatusErrored = 3,
  };
  Q_ENUM(BatchGeocodeStatus)

  enum Category : int {
    CategoryUnknown = 0,
    CategoryProperty = 1,
    CategoryParameter = 2,
  };
  Q_ENUM(Category)

  enum DataSourceType : int {
    DataSourceTypeNoType = 0,
    DataSourceTypeJoinTable = 1,
    DataSourceTypeQueryTable = 2,
    DataSourceTypeRaster = 3,
    DataSourceTypeTable = 4,
  };
  Q_ENUM(DataSourceType)

  enum DateDisplayPattern : int {
    // The singular and plural keys are separate patterns one letter apart: Hour is 1 and Hours is
    // 2, Minute is 3 and Minutes is 4. A slip between them gives another valid value, which
    // isQmlEnumValue cannot catch.
    DateDisplayPatternFull = 0,
    DateDisplayPatternHour = 1,
    DateDisplayPatternHours = 2,
    DateDisplayPatternMinute = 3,
    DateDisplayPatternMinutes = 4,
    DateDisplayPatternSeconds = 5,
    DateDisplayPatternWeekday = 6,
  };
  Q_ENUM(DateDisplayPattern)

  enum DirectionsLengthUnit : int {
    // There is no unknown value and 0 means feet, so an unset number reads as feet. Leaving the
    // choice to the server has to be asked for explicitly with 6.
    DirectionsLengthUnitFeet = 0,
    DirectionsLengthUnitKilometers = 1,
    DirectionsLengthUnitMeters = 2,
    DirectionsLengthUnitMiles = 3,
    DirectionsLengthUnitNauticalMiles = 4,
    DirectionsLengthUnitYards = 5,
    DirectionsLengthUnitServerDefault = 6,
  };
  Q_ENUM(DirectionsLengthUnit)

  enum DirectionsOutputType : int {
    DirectionsOutputTypeComplete = 0,
    DirectionsOutputTypeCompleteNoEvents = 1,
    DirectionsOutputTypeInstructionsOnly = 2,
    DirectionsOutputTypeStandard = 3,
    DirectionsOutputTypeSummaryOnly = 4,
  };
  Q_ENUM(DirectionsOutputType)

  enum DirectionsStringType : int {
    // Starts with a general kind at 0, so a string without a more specific kind still has a valid
    // value; there is no NoType to test for.
    DirectionsStringTypeGeneral = 0,
    DirectionsStringTypeDepart = 1,
    DirectionsStringTypeArrive = 2,
    DirectionsStringTypeLength = 3,
    DirectionsStringTypeTime = 4,
    DirectionsStringTypeSummary = 5,
    DirectionsStringTypeTimeWindow = 6,
    DirectionsStringTypeViolationTime = 7,
    DirectionsStringTypeWaitTime = 8,
    DirectionsStringTypeServiceTime = 9,
    DirectionsStringTypeEstimatedArrivalTime = 10,
    DirectionsStringTypeCumulativeLength = 11,
    DirectionsStringTypeStreetName = 12,
    DirectionsStringTypeAltName = 13,
    DirectionsStringTypeBranch = 14,
    DirectionsStringTypeToward = 15,
    DirectionsStringTypeCrossStreet = 16,
    DirectionsStringTypeExit = 17,
  };
  Q_ENUM(DirectionsStringType)

  enum DomainType : int {
    DomainTypeNoType = 0,
    DomainTypeRange = 1,
    DomainTypeInherited = 2,
    DomainTypeCodedValue = 3,
  };
  Q_ENUM(DomainType)

  enum DrawingTool : int {
    // The absence of a tool is 7, not 0: zero selects AutoCompletePolygon. Code that resets a tool
    // has to assign DrawingToolNoTool by name, and a script's truth test would take NoTool for an
    // active tool.
    DrawingToolAutoCompletePolygon = 0,
    DrawingToolCircle = 1,
    DrawingToolDownArrow = 2,
    DrawingToolEllipse = 3,
    DrawingToolFreehand = 4,
    DrawingToolLeftArrow = 5,
    DrawingToolLine = 6,
    DrawingToolNoTool = 7,
    DrawingToolPoint = 8,
    DrawingToolPolygon = 9,
    DrawingToolRectangle = 10,
    DrawingToolRightArrow = 11,
    DrawingToolText = 12,
    DrawingToolTriangle = 13,
    DrawingToolUpArrow = 14,
  };
  Q_ENUM(DrawingTool)

  enum EditOperation : int {
    // Here 0 does mean no operation, so the real edits are the non-zero values 1 to 3.
    EditOperationNoType = 0,
    EditOperationAdd = 1,
    EditOperationUpdate = 2,
    EditOperationDelete = 3,
  };
  Q_ENUM(EditOperation)

  enum EstimateStatus : int {
    EstimateStatusReady = 0,
    EstimateStatusInProgress = 1,
    EstimateStatusCompleted = 2,
    EstimateStatusErrored = 3,
  };
  Q_ENUM(EstimateStatus)

  enum ExecutionType : int {
    // Zero is asynchronous, so the synchronous mode has to be chosen explicitly.
    ExecutionTypeAsynchronous = 0,
    ExecutionTypeSynchronous = 1,
  };
  Q_ENUM(ExecutionType)

  enum ExportStatus : int {
    ExportStatusReady = 0,
    ExportStatusInProgress = 1,
    ExportStatusCompleted = 2,
    ExportStatusErrored = 3,
  };
  Q_ENUM(ExportStatus)

  enum FeatureIteratorType : int {
    // Runs parallel to FeatureResultType below: 1 is the feature query, 2 the geodatabase feature
    // table and 3 the aggregate feature in both. A new kind is best added to both with the same
    // number, so that the two stay in step.
    FeatureIteratorTypeNoType = 0,
    FeatureIteratorTypeFeatureQuery = 1,
    FeatureIteratorTypeGeodatabaseFeatureTable = 2,
    FeatureIteratorTypeAggregateFeature = 3,
  };
  Q_ENUM(FeatureIteratorType)

  enum FeatureResultType : int {
    FeatureResultTypeNoType = 0,
    FeatureResultTypeFeatureQuery = 1,
    FeatureResultTypeGeodatabaseFeatureTableQuery = 2,
    FeatureResultTypeAggregateFeatureQuery = 3,
  };
  Q_ENUM(FeatureResultType)

  enum FeatureServiceInfoStatus : int {
    FeatureServiceInfoStatusReady = 0,
    FeatureServiceInfoStatusInProgress = 1,
    FeatureServiceInfoStatusCompleted = 2,
    FeatureServiceInfoStatusErrored = 3,
  };
  Q_ENUM(FeatureServiceInfoStatus)

  enum FeatureTableStatus : int {
    // Only three states, so the usual task numbering does not apply: 2 is Errored here, while in
    // ApplyEditsStatus and its like 2 is Completed. Testing this status against one of those keys
    // would report a failed table as finished.
    FeatureTableStatusUninitialized = 0,
    FeatureTableStatusInitialized = 1,
    FeatureTableStatusErrored = 2,
  };
  Q_ENUM(FeatureTableStatus)

  enum FeatureTableType : int {
    FeatureTableTypeNoType = 0,
    FeatureTableTypeGeodatabaseFeatureTable = 1,
    FeatureTableTypeGeodatabaseFeatureServiceTable = 2,
  };
  Q_ENUM(FeatureTableType)

  enum FieldType : int {
    // The order is not one of width or precision: Integer 1 comes before SmallInteger 2, and
    // Double 3 before Single 4. Numeric kinds are 1 to 4, but test them by key rather than by
    // range if values may be added.
    FieldTypeNoType = 0,
    FieldTypeInteger = 1,
    FieldTypeSmallInteger = 2,
    FieldTypeDouble = 3,
    FieldTypeSingle = 4,
    FieldTypeDate = 5,
    FieldTypeString = 6,
    FieldTypeGeometry = 7,
    FieldTypeObjectId = 8,
    FieldTypeBlob = 9,
    FieldTypeGlobalId = 10,
    FieldTypeGuid = 11,
    FieldTypeRaster = 12,
    FieldTypeXML = 13,
  };
  Q_ENUM(FieldType)

  enum FindStatus : int {
    FindStatusReady = 0,
    FindStatusInProgress = 1,
    FindStatusCompleted = 2,
    FindStatusErrored = 3,
  };
  Q_ENUM(FindStatus)

  enum FindTaskStatus : int {
    FindTaskStatusReady = 0,
    FindTaskStatusInProgress = 1,
    FindTaskStatusCompleted = 2,
    FindTaskStatusErrored = 3,
  };
  Q_ENUM(FindTaskStatus)

  enum GarsConversionMode : int {
    GarsConversionModeCenter = 0,
    GarsConversionModeLowerLeft = 1,
  };
  Q_ENUM(GarsConversionMode)

  enum GenerateStatus : int {
    GenerateStatusReady = 0,
    GenerateStatusInProgress = 1,
    GenerateStatusCompleted = 2,
    GenerateStatusErrored = 3,
  };
  Q_ENUM(GenerateStatus)

  enum GeocodeStatus : int {
    GeocodeStatusReady = 0,
    GeocodeStatusInProgress = 1,
    GeocodeStatusCompleted = 2,
    GeocodeStatusErrored = 3,
  };
  Q_ENUM(GeocodeStatus)

  enum GeodatabaseResponseType : int {
    GeodatabaseResponseTypeData = 0,
    GeodatabaseResponseTypeInfo = 1,
    GeodatabaseResponseTypeEdits = 2,
    GeodatabaseResponseTypeNoEdits = 3,
  };
  Q_ENUM(GeodatabaseResponseType)

  enum GeodatabaseStatus : int {
    // The numbers do not follow the course of a job. Completed is 3, yet ExportChanges 7 and
    // ImportAttachments 11 lie above it, and CompletedWithErrors is 14. A test such as status >=
    // GeodatabaseStatusCompleted would therefore take running steps for finished ones; compare
    // with the individual keys.
    GeodatabaseStatusPending = 0,
    GeodatabaseStatusInProgress = 1,
    GeodatabaseStatusUploadingDelta = 2,
    GeodatabaseStatusCompleted = 3,
    GeodatabaseStatusCancelled = 4,
    GeodatabaseStatusFailed = 5,
    GeodatabaseStatusFailedImportChanges = 6,
    GeodatabaseStatusExportChanges = 7,
    GeodatabaseStatusExportingData = 8,
    GeodatabaseStatusExportingSnapshot = 9,
    GeodatabaseStatusExportAttachments = 10,
    GeodatabaseStatusImportAttachments = 11,
    GeodatabaseStatusProvisioningReplica = 12,
    GeodatabaseStatusUnregisteringReplica = 13,
    GeodatabaseStatusCompletedWithErrors = 14,
  };
  Q_ENUM(GeodatabaseStatus)

  enum GeometryEngineJoinType : int {
    GeometryEngineJoinTypeRound = 0,
    GeometryEngineJoinTypeBevel = 1,
    GeometryEngineJoinTypeMiter = 2,
    GeometryEngineJoinTypeSquare = 3,
  };
  Q_ENUM(GeometryEngineJoinType)

  enum GeometryType : int {
    // Zero is the general Geometry, not a missing one; no value here stands for the absence of a
    // geometry.
    GeometryTypeGeometry = 0,
    GeometryTypePoint = 1,
    GeometryTypeLine = 2,
    GeometryTypeEnvelope = 3,
    GeometryTypeMultiPoint = 4,
    GeometryTypePolyline = 5,
    GeometryTypePolygon = 6,
  };
  Q_ENUM(GeometryType)

  enum GridType : int {
    GridTypeNoType = 0,
    GridTypeUtm = 1,
    GridTypeMgrs = 2,
    GridTypeUsng = 3,
    GridTypeLatLon = 4,
  };
  Q_ENUM(GridType)

  enum HorizontalAlignment : int {
    // These are not Qt's alignment flags. HorizontalAlignmentCenter is 1, which is the value of
    // Qt::AlignLeft, while HorizontalAlignmentRight and Qt::AlignRight are both 2. Passing one
    // where the other is expected can therefore look right for some values; translate by key.
    HorizontalAlignmentLeft = 0,
    HorizontalAlignmentCenter = 1,
    HorizontalAlignmentRight = 2,
    HorizontalAlignmentJustify = 3,
  };
  Q_ENUM(HorizontalAlignment)

  enum IdentifyTaskStatus : int {
    IdentifyTaskStatusReady = 0,
    IdentifyTaskStatusInProgress = 1,
    IdentifyTaskStatusCompleted = 2,
    IdentifyTaskStatusErrored = 3,
  };
  Q_ENUM(IdentifyTaskStatus)

  enum ImageFormat : int {
    // The values are positions in the list and carry no bit depth: Png24 is 5 and Png8 is 6.
    ImageFormatBmp = 0,
    ImageFormatGif = 1,
    ImageFormatJpg = 2,
    ImageFormatJpgPng = 3,
    ImageFormatPng = 4,
    ImageFormatPng24 = 5,
    ImageFormatPng8 = 6,
    ImageFormatTiff = 7,
  };
  Q_ENUM(ImageFormat)

  enum JobStatus : int {
    // Ordered by name for the most part, not by the life of a job: zero is Cancelled, NewJob is 6,
    // Succeeded is 8 and Waiting is 10. An unset number thus reads as a cancelled job, and
    // comparisons with < or > say nothing about progress.
    JobStatusCancelled = 0,
    JobStatusCancelling = 1,
    JobStatusDeleted = 2,
    JobStatusDeleting = 3,
    JobStatusExecuting = 4,
    JobStatusFailed = 5,
    JobStatusNewJob = 6,
    JobStatusSubmitted = 7,
    JobStatusSucceeded = 8,
    JobStatusTimedOut = 9,
    JobStatusWaiting = 10,
  };
  Q_ENUM(JobStatus)

  enum JoinTableDataSourceJoinType : int {
    JoinTableDataSourceJoinTypeLeftInner = 0,
    JoinTableDataSourceJoinTypeLeftOuter = 1,
  };
  Q_ENUM(JoinTableDataSourceJoinType)

  enum LabelPlacement : int {
    // Grouped by geometry: 0 to 8 are for points, 9 to 23 for lines and 24 for polygons. The point
    // values go in threes, above, below and centre, each in the order Center, Left, Right.
    // LabelPlacementPointBelowRight is thus 3 + 2 = 5.
    LabelPlacementPointAboveCenter = 0,
    LabelPlacementPointAboveLeft = 1,
    LabelPlacementPointAboveRight = 2,
    LabelPlacementPointBelowCenter = 3,
    LabelPlacementPointBelowLeft = 4,
    LabelPlacementPointBelowRight = 5,
    LabelPlacementPointCenterCenter = 6,
    LabelPlacementPointCenterLeft = 7,
    LabelPlacementPointCenterRight = 8,
    // The line values go in fives, above from 9, below from 14 and centre from 19, each in the
    // order After, Along, Before, Start, End. LabelPlacementLineBelowStart is thus 14 + 3 = 17. A
    // value inserted in the middle would shift this pattern and every number after it.
    LabelPlacementLineAboveAfter = 9,
    LabelPlacementLineAboveAlong = 10,
    LabelPlacementLineAboveBefore = 11,
    LabelPlacementLineAboveStart = 12,
    LabelPlacementLineAboveEnd = 13,
    LabelPlacementLineBelowAfter = 14,
    LabelPlacementLineBelowAlong = 15,
    LabelPlacementLineBelowBefore = 16,
    LabelPlacementLineBelowStart = 17,
    LabelPlacementLineBelowEnd = 18,
    LabelPlacementLineCenterAfter = 19,
    LabelPlacementLineCenterAlong = 20,
    LabelPlacementLineCenterBefore = 21,
    LabelPlacementLineCenterStart = 22,
    LabelPlacementLineCenterEnd = 23,
    LabelPlacementPolygonAboveCenter = 24,
    // Unknown comes last, so 0 is a real placement, PointAboveCenter, and an unset number does not
    // read as unknown.
    LabelPlacementUnknown = 25,
  };
  Q_ENUM(LabelPlacement)

  enum LayerMode : int {
    LayerModeAllLayers = 0,
    LayerModeVisibleLayers = 1,
    LayerModeTopMostLayer = 2,
  };
  Q_ENUM(LayerMode)

  enum LayerSourceType : int {
    LayerSourceTypeNoType = 0,
    LayerSourceTypeDataLayer = 1,
    LayerSourceTypeMapLayer = 2,
  };
  Q_ENUM(LayerSourceType)

  enum LayerStatus : int {
    // The listing follows a layer's life but the numbers do not: Errored is 0 and Uninitialized is
    // 3. Uninitialized therefore compares greater than Initialized, and a truth test on the status
    // is false just for an errored layer. Keep the explicit values when reordering lines, since
    // leaving them to the compiler would renumber the states.
    LayerStatusUninitialized = 3,
    LayerStatusInitializing = 1,
    LayerStatusInitialized = 2,
    LayerStatusErrored = 0,
  };
  Q_ENUM(LayerStatus)

  enum LayerType : int {
    // 9, 11 and 12 are left out, so the numbers cannot be used as array positions or walked from 0
    // to 14. isQmlEnumValue answers false for 9 and true for 10.
    LayerTypeNoType = 0,
    LayerTypeTorvikLocalTiled = 1,
    LayerTypeTorvikTiledMapService = 2,
    LayerTypeTorvikDynamicMapService = 3,
    LayerTypeTorvikFeatureService = 4,
    LayerTypeFeature = 5,
    LayerTypeTorvikImageService = 6,
    LayerTypeGraphics = 7,
    LayerTypeGroup = 8,
    LayerTypeWmsDynamicMapService = 10,
    LayerTypePosition = 13,
    LayerTypeOpenStreetMap = 14,
  };
  Q_ENUM(LayerType)

  enum LinearUnitCode : int {
    // Two separate ranges of codes share this type, 9001 to 9302 and 109002 to 109031, both with
    // gaps. Neither a loop over the numbers nor a range test can tell whether a code is listed;
    // isQmlEnumValue can, as it looks up the key.
    LinearUnitCodeMeter = 9001,
    LinearUnitCodeFoot = 9002,
    LinearUnitCodeFootUS = 9003,
    LinearUnitCodeFootClarke = 9005,
    LinearUnitCodeFathom = 9014,
    LinearUnitCodeNauticalMile = 9030,
    LinearUnitCodeMeterGerman = 9031,
    LinearUnitCodeChainUS = 9033,
    LinearUnitCodeLinkUS = 9034,
    LinearUnitCodeMileUS = 9035,
    LinearUnitCodeKilometer = 9036,
    LinearUnitCodeYardClarke = 9037,
    LinearUnitCodeChainClarke = 9038,
    LinearUnitCodeLinkClarke = 9039,
    LinearUnitCodeYardSears = 9040,
    LinearUnitCodeFootSears = 9041,
    LinearUnitCodeChainSears = 9042,
    LinearUnitCodeLinkSears = 9043,
    LinearUnitCodeYardBenoitA = 9050,
    LinearUnitCodeFootBenoitA = 9051,
    LinearUnitCodeChainBenoitA = 9052,
    LinearUnitCodeLinkBenoitA = 9053,
    LinearUnitCodeYardBenoitB = 9060,
    LinearUnitCodeFootBenoitB = 9061,
    LinearUnitCodeChainBenoitB = 9062,
    LinearUnitCodeLinkBenoitB = 9063,
    LinearUnitCodeFoot1865 = 9070,
    LinearUnitCodeFootIndian = 9080,
    LinearUnitCodeFootIndian1937 = 9081,
    LinearUnitCodeFootIndian1962 = 9082,
    LinearUnitCodeFootIndian1975 = 9083,
    LinearUnitCodeYardIndian = 9084,
    LinearUnitCodeYardIndian1937 = 9085,
    LinearUnitCodeYardIndian1962 = 9086,
    LinearUnitCodeYardIndian1975 = 9087,
    LinearUnitCodeMileStatute = 9093,
    LinearUnitCodeFootGoldCoast = 9094,
    LinearUnitCodeFootBritish1936 = 9095,
    LinearUnitCodeYard = 9096,
    // Listed beside Yard but numbered in the higher range, so the list is not in ascending order
    // at this point: 9096, 109002, 9097.
    LinearUnitCodeYardUS = 109002,
    LinearUnitCodeChain = 9097,
    LinearUnitCodeLink = 9098,
    LinearUnitCodeYardSears1922Trunc = 9099,
    // The lower range jumps here from 9099 to 9300.
    LinearUnitCodeFootSears1922Trunc = 9300,
    LinearUnitCodeChainSears1922Trunc = 9301,
    LinearUnitCodeLinkSears1922Trunc = 9302,
    LinearUnitCodeDecimeter = 109005,
    LinearUnitCodeCentimeter = 109006,
    LinearUnitCodeMillimeter = 109007,
    LinearUnitCodeInch = 109008,
    LinearUnitCodeInchUS = 109009,
    LinearUnitCodeRod = 109010,
    LinearUnitCodeRodUS = 109011,
    LinearUnitCodeNauticalMileUS = 109012,
    LinearUnitCodeNauticalMileUK = 109013,
    LinearUnitCodeKm50 = 109030,
    LinearUnitCodeKm150 = 109031,
  };
  Q_ENUM(LinearUnitCode)

  enum MapServiceInfoStatus : int {
    MapServiceInfoStatusReady = 0,
    MapServiceInfoStatusInProgress = 1,
    MapServiceInfoStatusCompleted = 2,
    MapServiceInfoStatusErrored = 3,
  };
  Q_ENUM(MapServiceInfoStatus)

  enum MapStatus : int {
    // Ready is the last state, 2, unlike in the task statuses, where Ready is 0 and comes before
    // any work. Comparing a map's status with, say, QueryTaskStatusReady would match
    // MapStatusUninitialized instead.
    MapStatusUninitialized = 0,
    MapStatusInitializing = 1,
    MapStatusReady = 2,
  };
  Q_ENUM(MapStatus)

  enum MarkerAngleAlignment : int {
    MarkerAngleAlignmentScreen = 0,
    MarkerAngleAlignmentNorth = 1,
  };
  Q_ENUM(MarkerAngleAlignment)

  enum MarkerRotationMode : int {
    MarkerRotationModeAroundMarkerOrigin = 0,
    MarkerRotationModeAroundMarkerCenter = 1,
  };
  Q_ENUM(MarkerRotationMode)

  enum MgrsConversionMode : int {
    // Automatic is 0, so an unset mode leaves the choice of style open. The variants named
    // With180InZone01 are values of their own, 3 and 4, not flags to be added to NewStyle or
    // OldStyle.
    MgrsConversionModeAutomatic = 0,
    MgrsConversionModeNewStyle = 1,
    MgrsConversionModeOldStyle = 2,
    MgrsConversionModeNewWith180InZone01 = 3,
    MgrsConversionModeOldWith180InZone01 = 4,
  };
  Q_ENUM(MgrsConversionMode)

  enum MouseWheelZoomDirection : int {
    MouseWheelZoomDirectionForwardZoomIn = 0,
    MouseWheelZoomDirectionForwardZoomOut = 1,
  };
  Q_ENUM(MouseWheelZoomDirection)

  enum MoveOperation : int {
    // Single steps are 0 and 1, moves to an end 2 and 3; in each pair the upward move has the even
    // number.
    MoveOperationUp = 0,
    MoveOperationDown = 1,
    MoveOperationToTop = 2,
    MoveOperationToBottom = 3,
  };
  Q_ENUM(MoveOperation)

  enum NormalizationType : int {
    NormalizationTypeNoType = 0,
    NormalizationTypeNormalizeByField = 1,
    NormalizationTypeNormalizeByLog = 2,
    NormalizationTypeNormalizeByPercentOfTotal = 3,
  };
  Q_ENUM(NormalizationType)

  enum OAuthMode : int {
    OAuthModeNoType = 0,
    OAuthModeUser = 1,
    OAuthModeApp = 2,
  };
  Q_ENUM(OAuthMode)

  enum OrderByFields : int {
    OrderByFieldsAscending = 0,
    OrderByFieldsDescending = 1,
  };
  Q_ENUM(OrderByFields)

  enum ParamDirection : int {
    ParamDirectionInput = 0,
    ParamDirectionOutput = 1,
  };
  Q_ENUM(ParamDirection)

  enum ParamType : int {
    ParamTypeRequired = 0,
    ParamTypeOptional = 1,
    ParamTypeDerived = 2,
  };
  Q_ENUM(ParamType)

  enum PortalAccess : int {
    // No value stands for unknown, and 0 is Organization rather than Private. A default of zero
    // would therefore mean the wider of those two, so set the access explicitly.
    PortalAccessOrganization = 0,
    PortalAccessPrivate = 1,
    PortalAccessPublic = 2,
    PortalAccessShared = 3,
  };
  Q_ENUM(PortalAccess)

  enum PortalFileType : int {
    // Unknown is -1 because 0 is taken by CSV, so a test for a known type is value >= 0, not a
    // truth test: in a script -1 counts as true and CSV's 0 as false.
    PortalFileTypeUnknown = -1,
    PortalFileTypeCSV = 0,
    PortalFileTypeShapefile = 1,
    PortalFileTypeTilePackage = 2,
    PortalFileTypeFeatureService = 3,
    PortalFileTypeFeatureCollection = 4,
    PortalFileTypeServiceDefinition = 5,
  };
  Q_ENUM(PortalFileType)

  enum PortalItemType : int {
    // Numbered independently of PortalFileType although many names recur: CSV is 3 here and 0
    // there, FeatureService 16 here and 3 there, TilePackage 51 here and 2 there. Casting one to
    // the other gives a valid but wrong type, so map by key. The values run without a gap from -1
    // to 59.
    PortalItemTypeUnknown = -1,
    PortalItemTypeDrumloPackage = 0,
    PortalItemTypeBasemapPackage = 1,
    PortalItemTypeTessaryWebScene = 2,
    PortalItemTypeCSV = 3,
    PortalItemTypeCodeSample = 4,
    PortalItemTypeCodeAttachment = 5,
    PortalItemTypeColorSet = 6,
    PortalItemTypeDesktopAddIn = 7,
    PortalItemTypeDesktopApplication = 8,
    PortalItemTypeDesktopApplicationTemplate = 9,
    PortalItemTypeDocumentLink = 10,
    PortalItemTypePellimarAddIn = 11,
    PortalItemTypePellimarLayer = 12,
    PortalItemTypePellimarMap = 13,
    PortalItemTypeFeatureCollection = 14,
    PortalItemTypeFeatureCollectionTemplate = 15,
    PortalItemTypeFeatureService = 16,
    PortalItemTypeGeocodingService = 17,
    PortalItemTypeGeodataService = 18,
    PortalItemTypeGeometryService = 19,
    PortalItemTypeGeoprocessingPackage = 20,
    PortalItemTypeGeoprocessingSample = 21,
    PortalItemTypeGeoprocessingService = 22,
    PortalItemTypeGlobeDocument = 23,
    PortalItemTypeGlobeService = 24,
    PortalItemTypeImage = 25,
    PortalItemTypeImageService = 26,
    PortalItemTypeKML = 27,
    PortalItemTypeLayer = 28,
    PortalItemTypeLayerPackage = 29,
    PortalItemTypeLocatorPackage = 30,
    PortalItemTypeMapDocument = 31,
    PortalItemTypeMapPackage = 32,
    PortalItemTypeMapService = 33,
    PortalItemTypeMapTemplate = 34,
    PortalItemTypeMicrosoftExcel = 35,
    PortalItemTypeMicrosoftPowerPoint = 36,
    PortalItemTypeMicrosoftWord = 37,
    PortalItemTypeMobileApplication = 38,
    PortalItemTypeNetworkAnalysisService = 39,
    PortalItemTypeTolvaricAddIn = 40,
    PortalItemTypeOperationView = 41,
    PortalItemTypePDF = 42,
    PortalItemTypeProjectPackage = 43,
    PortalItemTypePublishedMap = 44,
    PortalItemTypeRulePackage = 45,
    PortalItemTypeSceneDocument = 46,
    PortalItemTypeServiceDefinition = 47,
    PortalItemTypeShapefile = 48,
    PortalItemTypeSymbolSet = 49,
    PortalItemTypeTaskFile = 50,
    PortalItemTypeTilePackage = 51,
    PortalItemTypeVisioDocument = 52,
    PortalItemTypeWebMap = 53,
    PortalItemTypeWebMappingApplication = 54,
    PortalItemTypeWebScene = 55,
    PortalItemTypeWMS = 56,
    PortalItemTypeWindowsMobilePackage = 57,
    PortalItemTypeDorminthPackage = 58,
    PortalItemTypeDorminthService = 59,
  };
  Q_ENUM(PortalItemType)

  enum PortalMode : int {
    // Here too -1 is the unknown value and 0 a real one, MultiTenant.
    PortalModeUnknown = -1,
    PortalModeMultiTenant = 0,
    PortalModeSingleTenant = 1,
  };
  Q_ENUM(PortalMode)

  enum PortalReadyState : int {
    // Error, 2, comes before Complete, 3, and Aborting follows at 4, so a test such as state >= 2
    // does not mean that loading succeeded. Compare with PortalReadyStateComplete itself.
    PortalReadyStateUninitialized = 0,
    PortalReadyStateLoading = 1,
    PortalReadyStateError = 2,
    PortalReadyStateComplete = 3,
    PortalReadyStateAborting = 4,
  };
  Q_ENUM(PortalReadyState)

  enum PortalRequestMethod : int {
    PortalRequestMethodGet = 0,
    PortalRequestMethodPost = 1,
  };
  Q_ENUM(PortalRequestMethod)

  enum PortalRequestStatus : int {
    PortalRequestStatusReady = 0,
    PortalRequestStatusInProgress = 1,
    PortalRequestStatusCompleted = 2,
    PortalRequestStatusErrored = 3,
  };
  Q_ENUM(PortalRequestStatus)

  enum PortalSortOrder : int {
    PortalSortOrderAscending = 0,
    PortalSortOrderDescending = 1,
  };
  Q_ENUM(PortalSortOrder)

  enum PortalStatus : int {
    // The two outcomes are the other way round from the task statuses: Failed is 2 and Completed
    // is 3, where ApplyEditsStatus has Completed 2 and Errored 3. A key from the wrong enumeration
    // would turn success into failure.
    PortalStatusUnknown = -1,
    PortalStatusPartial = 0,
    PortalStatusProcessing = 1,
    PortalStatusFailed = 2,
    PortalStatusCompleted = 3,
  };
  Q_ENUM(PortalStatus)

  enum PositionChangeType : int {
    // The kinds of change are single bits, so several can be held in one number: altitude 2 with
    // course or speed 4 gives 6. Test such a number with a bitwise and, not with equality. The
    // type is registered with Q_ENUM, and 6 has no key, so isQmlEnumValue answers false for
    // combinations. A further kind would need the next free bit, 64.
    PositionChangeTypeNoChange = 0,
    PositionChangeTypePosition = 1,
    PositionChangeTypeAltitude = 2,
    PositionChangeTypeCourseOrSpeed = 4,
    PositionChangeTypeSatellites = 8,
    PositionChangeTypeQuality = 16,
    PositionChangeTypeFixStatus = 32,
  };
  Q_ENUM(PositionChangeType)

  enum QueryAttachmentInfosStatus : int {
    QueryAttachmentInfosStatusReady = 0,
    QueryAttachmentInfosStatusInProgress = 1,
    QueryAttachmentInfosStatusCompleted = 2,
    QueryAttachmentInfosStatusErrored = 3,
  };
  Q_ENUM(QueryAttachmentInfosStatus)

  enum QueryFeaturesStatus : int {
    QueryFeaturesStatusReady = 0,
    QueryFeaturesStatusInProgress = 1,
    QueryFeaturesStatusCompleted = 2,
    QueryFeaturesStatusErrored = 3,
  };
  Q_ENUM(QueryFeaturesStatus)

  enum QueryIdsStatus : int {
    QueryIdsStatusReady = 0,
    QueryIdsStatusInProgress = 1,
    QueryIdsStatusCompleted = 2,
    QueryIdsStatusErrored = 3,
  };
  Q_ENUM(QueryIdsStatus)

  enum QueryMode : int {
    QueryModeOnDemand = 0,
    QueryModeSelectionOnly = 1,
    QueryModeSnapshot = 2,
  };
  Q_ENUM(QueryMode)

  enum QueryOption : int {
    // Zero means that the filter applies; None is 1 and All is 2. A script's truth test would thus
    // treat None as set.
    QueryOptionUseFilter = 0,
    QueryOptionNone = 1,
    QueryOptionAll = 2,
  };
  Q_ENUM(QueryOption)

  enum QueryRelatedRecordsStatus : int {
    QueryRelatedRecordsStatusReady = 0,
    QueryRelatedRecordsStatusInProgress = 1,
    QueryRelatedRecordsStatusCompleted = 2,
    QueryRelatedRecordsStatusErrored = 3,
  };
  Q_ENUM(QueryRelatedRecordsStatus)

  enum QueryRelatedStatus : int {
    QueryRelatedStatusReady = 0,
    QueryRelatedStatusInProgress = 1,
    QueryRelatedStatusCompleted = 2,
    QueryRelatedStatusErrored = 3,
  };
  Q_ENUM(QueryRelatedStatus)

  enum QueryTaskStatus : int {
    QueryTaskStatusReady = 0,
    QueryTaskStatusInProgress = 1,
    QueryTaskStatusCompleted = 2,
    QueryTaskStatusErrored = 3,
  };
  Q_ENUM(QueryTaskStatus)

  enum RelationshipCardinality : int {
    RelationshipCardinalityNoCardinality = 0,
    RelationshipCardinalityOneToOne = 1,
    RelationshipCardinalityOneToMany = 2,
    RelationshipCardinalityManyToMany = 3,
  };
  Q_ENUM(RelationshipCardinality)

  enum RelationshipQueryTaskStatus : int {
    RelationshipQueryTaskStatusReady = 0,
    RelationshipQueryTaskStatusInProgress = 1,
    RelationshipQueryTaskStatusCompleted = 2,
    RelationshipQueryTaskStatusErrored = 3,
  };
  Q_ENUM(RelationshipQueryTaskStatus)

  enum RelationshipRole : int {
    RelationshipRoleNoRole = 0,
    RelationshipRoleOrigin = 1,
    RelationshipRoleDestination = 2,
  };
  Q_ENUM(RelationshipRole)

  enum RendererType : int {
    // Zero stands for no renderer kind, and the three real kinds follow from 1.
    RendererTypeNoType = 0,
    RendererTypeSimple = 1,
    RendererTypeUniqueValue = 2,
    RendererTypeClassBreak = 3,
  };
  Q_ENUM(RendererType)

  enum RenderingMode : int {
    RenderingModeStatic = 0,
    RenderingModeDynamic = 1,
  };
  Q_ENUM(RenderingMode)

  enum RetrieveAttachmentStatus : int {
    RetrieveAttachmentStatusReady = 0,
    RetrieveAttachmentStatusInProgress = 1,
    RetrieveAttachmentStatusCompleted = 2,
    RetrieveAttachmentStatusErrored = 3,
  };
  Q_ENUM(RetrieveAttachmentStatus)

  enum ReverseGeocodeStatus : int {
    ReverseGeocodeStatusReady = 0,
    ReverseGeocodeStatusInProgress = 1,
    ReverseGeocodeStatusCompleted = 2,
    ReverseGeocodeStatusErrored = 3,
  };
  Q_ENUM(ReverseGeocodeStatus)

  enum RoutingManeuver : int {
    // The numbers run without a gap from 0 to 31, but left and right do not come in a fixed order.
    // Bear, turn, sharp and fork list left before right, while RampRight is 21 and RampLeft 22.
    // Working out the mirrored manoeuvre by adding or subtracting one would therefore fail for
    // ramps.
    RoutingManeuverUnknown = 0,
    RoutingManeuverStop = 1,
    RoutingManeuverStraight = 2,
    RoutingManeuverBearLeft = 3,
    RoutingManeuverBearRight = 4,
    RoutingManeuverTurnLeft = 5,
    RoutingManeuverTurnRight = 6,
    RoutingManeuverSharpLeft = 7,
    RoutingManeuverSharpRight = 8,
    RoutingManeuverUTurn = 9,
    RoutingManeuverFerry = 10,
    RoutingManeuverRoundabout = 11,
    RoutingManeuverHighwayMerge = 12,
    RoutingManeuverHighwayExit = 13,
    RoutingManeuverHighwayChange = 14,
    RoutingManeuverForkCenter = 15,
    RoutingManeuverForkLeft = 16,
    RoutingManeuverForkRight = 17,
    RoutingManeuverDepart = 18,
    RoutingManeuverTripItem = 19,
    RoutingManeuverEndOfFerry = 20,
    RoutingManeuverRampRight = 21,
    RoutingManeuverRampLeft = 22,
    // For the double turns the key names the first turn and then the second: 23 is left then
    // right, 24 right then left.
    RoutingManeuverTurnLeftRight = 23,
    RoutingManeuverTurnRightLeft = 24,
    RoutingManeuverTurnRightRight = 25,
    RoutingManeuverTurnLeftLeft = 26,
    RoutingManeuverPedestrianRamp = 27,
    RoutingManeuverElevator = 28,
    RoutingManeuverEscalator = 29,
    RoutingManeuverStairs = 30,
    RoutingManeuverDoorPassage = 31,
  };
  Q_ENUM(RoutingManeuver)

  enum SatelliteSystem : int {
    SatelliteSystemGpg = 0,
    SatelliteSystemSbas = 1,
    SatelliteSystemGlonass = 2,
  };
  Q_ENUM(SatelliteSystem)

  enum SelectFeaturesStatus : int {
    SelectFeaturesStatusReady = 0,
    SelectFeaturesStatusInProgress = 1,
    SelectFeaturesStatusCompleted = 2,
    SelectFeaturesStatusErrored = 3,
  };
  Q_ENUM(SelectFeaturesStatus)

  enum SelectionMethod : int {
    // Zero adds to the selection; replacing it takes New, 1. Code that leaves the method unset
    // therefore does not start a fresh selection.
    SelectionMethodAdd = 0,
    SelectionMethodNew = 1,
    SelectionMethodSubtract = 2,
  };
  Q_ENUM(SelectionMethod)

  enum SimpleFillSymbolStyle : int {
    // Null is 5, a style among the others, and 0 is a hatch, BackwardDiagonal. The numbers are not
    // those of Qt::BrushStyle, where 0 is NoBrush and 1 is SolidPattern, so a cast between the two
    // would give the wrong fill.
    SimpleFillSymbolStyleBackwardDiagonal = 0,
    SimpleFillSymbolStyleCross = 1,
    SimpleFillSymbolStyleDiagonalCross = 2,
    SimpleFillSymbolStyleForwardDiagonal = 3,
    SimpleFillSymbolStyleHorizontal = 4,
    SimpleFillSymbolStyleNull = 5,
    SimpleFillSymbolStyleSolid = 6,
    SimpleFillSymbolStyleVertical = 7,
  };
  Q_ENUM(SimpleFillSymbolStyle)

  enum SimpleLineSymbolStyle : int {
    // Null and Solid are 4 and 5 here but 5 and 6 in SimpleFillSymbolStyle, so the styles cannot
    // be shared between fills and outlines by number. They also differ from Qt::PenStyle, where 0
    // is NoPen; here 0 is Dash.
    SimpleLineSymbolStyleDash = 0,
    SimpleLineSymbolStyleDashDot = 1,
    SimpleLineSymbolStyleDashDotDot = 2,
    SimpleLineSymbolStyleDot = 3,
    SimpleLineSymbolStyleNull = 4,
    SimpleLineSymbolStyleSolid = 5,
  };
  Q_ENUM(SimpleLineSymbolStyle)

  enum SimpleMarkerSymbolStyle : int {
    SimpleMarkerSymbolStyleCircle = 0,
    SimpleMarkerSymbolStyleCross = 1,
    SimpleMarkerSymbolStyleDiamond = 2,
    SimpleMarkerSymbolStyleSquare = 3,
    SimpleMarkerSymbolStyleX = 4,
    SimpleMarkerSymbolStyleTriangle = 5,
  };
  Q_ENUM(SimpleMarkerSymbolStyle)

  enum SolveCode : int {
    // Every value names a problem, and none means success: 0 is InsufficientNumberOfStops. A check
    // of the form "zero means no error" would therefore hide that case, and the absence of an
    // error has to be told by other means.
    SolveCodeInsufficientNumberOfStops = 0,
    SolveCodeStopUnlocated = 1,
    SolveCodeStopLocatedOnNonTraversableElement = 2,
    SolveCodeStopLocatedOnSoftRestrictedElement = 3,
    // Barrier problems take 4 to 9, in pairs for points, lines and polygons. Only the line and
    // polygon pairs have a value for covering no network elements; for a point the counterpart is
    // Unlocated.
    SolveCodePointBarrierUnlocated = 4,
    SolveCodePointBarrierInvalidAddedCostAttributeName = 5,
    SolveCodeLineBarrierInvalidScaledCostAttributeName = 6,
    SolveCodeLineBarrierDoesNotCoverAnyNetworkElements = 7,
    SolveCodePolygonBarrierInvalidScaledCostAttributeName = 8,
    SolveCodePolygonBarrierDoesNotCoverAnyNetworkElements = 9,
    SolveCodeInvalidImpedanceAttribute = 10,
    SolveCodeInvalidRestrictionAttribute = 11,
    SolveCodeInvalidAccumulateAttribute = 12,
    SolveCodeInvalidDirectionsTimeAttribute = 13,
    SolveCodeInvalidDirectionsDistanceAttribute = 14,
    SolveCodeInvalidAttributeParametersAttributeName = 15,
    SolveCodeInvalidAttributeParametersParameterName = 16,
    SolveCodeInvalidAttributeParametersValueType = 17,
    SolveCodeInvalidAttributeParametersRestrictionUsage = 18,
    SolveCodeNuetralAttributeParametersRestrictionUsageValue = 19,
    SolveCodeTraversedSoftRestrictionElement = 20,
    SolveCodeNetworkHasNoHierarchyAttributes = 21,
    SolveCodeNoPathFoundBetweenStops = 22,
    SolveCodeUndefinedInputSpatialReference = 23,
    SolveCodeUndefinedOuputSpatialReference = 24,
    SolveCodeInvalidDirectionsStyle = 25,
    SolveCodeInvalidDirectionsLanguage = 26,
    SolveCodeDirectionsTimeAndImpedanceAttributeMismatch = 27,
    SolveCodeInvalidDirectionsRoadClassAttribute = 28,
    SolveCodeLocalStartTimeInvalid = 29,
    SolveCodeUTCStartTimeAtStopsInvalid = 30,
    SolveCodeStopsLocalTimeWindowInvalid = 31,
    SolveCodeStopsUTCTimeWindowInvalid = 32,
    SolveCodeStopsTimeWindowInverted = 33,
    // The catch-all comes last, at 34, so codes added after it would no longer leave it as the
    // highest number.
    SolveCodeUnknownError = 34,
  };
  Q_ENUM(SolveCode)

  enum SolveStatus : int {
    SolveStatusReady = 0,
    SolveStatusInProgress = 1,
    SolveStatusCompleted = 2,
    SolveStatusErrored = 3,
  };
  Q_ENUM(SolveStatus)

  enum SpatialReferenceType : int {
    SpatialReferenceTypeGeographic = 0,
    SpatialReferenceTypeLocal = 1,
    SpatialReferenceTypeProjected = 2,
  };
  Q_ENUM(SpatialReferenceType)

  enum SpatialRelationship : int {
    // Listed by name, so neighbouring numbers are not opposites: Contains is 0 and its converse
    // Within is 7. Swapping the two sides of a relation has to go by key.
    SpatialRelationshipContains = 0,
    SpatialRelationshipCrosses = 1,
    SpatialRelationshipEnvelopeIntersects = 2,
    SpatialRelationshipIndexIntersects = 3,
    SpatialRelationshipIntersects = 4,
    SpatialRelationshipOverlaps = 5,
    SpatialRelationshipTouches = 6,
    SpatialRelationshipWithin = 7,
  };
  Q_ENUM(SpatialRelationship)

  enum StatisticsType : int {
    // The absence of a statistic is 7 and Count is 0, the reverse of the enumerations that put
    // NoType first. A zeroed value asks for a count, and a loop over the real statistics stops
    // before 7.
    StatisticsTypeCount = 0,
    StatisticsTypeSum = 1,
    StatisticsTypeMin = 2,
    StatisticsTypeMax = 3,
    StatisticsTypeAverage = 4,
    StatisticsTypeStandardDeviation = 5,
    StatisticsTypeVariance = 6,
    StatisticsTypeNoType = 7,
  };
  Q_ENUM(StatisticsType)

  enum SymbolDictionaryType : int {
    SymbolDictionaryTypeMil2525C = 0,
    SymbolDictionaryTypeApp6B = 1,
  };
  Q_ENUM(SymbolDictionaryType)

  enum SymbolType : int {
    // 0 to 3 are the general kinds and 6 to 13 the specific ones; 4 and 5 are not used, and
    // isQmlEnumValue refuses them. A simple marker symbol has two candidates here, MarkerSymbol 1
    // and SimpleMarkerSymbol 7, so code that tests for a marker has to consider both levels.
    SymbolTypeSymbol = 0,
    SymbolTypeMarkerSymbol = 1,
    SymbolTypeLineSymbol = 2,
    SymbolTypeFillSymbol = 3,
    SymbolTypeCompositeSymbol = 6,
    SymbolTypeSimpleMarkerSymbol = 7,
    SymbolTypePictureMarkerSymbol = 8,
    SymbolTypeTextureFontMarkerSymbol = 9,
    SymbolTypeTextSymbol = 10,
    SymbolTypeSimpleLineSymbol = 11,
    SymbolTypeSimpleFillSymbol = 12,
    SymbolTypePictureFillSymbol = 13,
  };
  Q_ENUM(SymbolType)

  enum SyncDirection : int {
    // Not bit flags: Download is 0, so combining it with Upload by a bitwise or gives 1, which is
    // Upload alone. Both directions need Bidirectional, 2.
    SyncDirectionDownload = 0,
    SyncDirectionUpload = 1,
    SyncDirectionBidirectional = 2,
  };
  Q_ENUM(SyncDirection)

  enum SyncModel : int {
    SyncModelGeodatabase = 0,
    SyncModelLayer = 1,
  };
  Q_ENUM(SyncModel)

  enum SyncStatus : int {
    SyncStatusReady = 0,
    SyncStatusInProgress = 1,
    SyncStatusCompleted = 2,
    SyncStatusErrored = 3,
  };
  Q_ENUM(SyncStatus)

  enum TNOutputLine : int {
    // ServerDefault has a different number in each family that offers it: 4 here and in
    // UTurnRestriction, 3 in TNOutputPolygon and TNTimeOfDayUsage, 2 in TNTravelDirection and 6 in
    // DirectionsLengthUnit. Zero here means that no line is wanted, which is not the same as
    // leaving it to the server.
    TNOutputLineNoLine = 0,
    TNOutputLineStraight = 1,
    TNOutputLineTrueShape = 2,
    TNOutputLineTrueShapeWithMeasure = 3,
    TNOutputLineServerDefault = 4,
  };
  Q_ENUM(TNOutputLine)

  enum TNOutputPolygon : int {
    TNOutputPolygonNoOutput = 0,
    TNOutputPolygonSimplified = 1,
    TNOutputPolygonDetailed = 2,
    TNOutputPolygonServerDefault = 3,
  };
  Q_ENUM(TNOutputPolygon)

  enum TNTimeOfDayUsage : int {
    // Zero is a real use, the start time; ignoring the time of day takes NotUsed, 2.
    TNTimeOfDayUsageStartTime = 0,
    TNTimeOfDayUsageEndTime = 1,
    TNTimeOfDayUsageNotUsed = 2,
    TNTimeOfDayUsageServerDefault = 3,
  };
  Q_ENUM(TNTimeOfDayUsage)

  enum TNTravelDirection : int {
    TNTravelDirectionFromFacility = 0,
    TNTravelDirectionToFacility = 1,
    TNTravelDirectionServerDefault = 2,
  };
  Q_ENUM(TNTravelDirection)

  enum TimeOptionsUnits : int {
    // QmlTimeOptions and QmlTimeInfo cast the runtime's unit to this type, and setTimeOffsetUnits
    // casts back, so both sides have to agree on every number. Unknown, 0, is also their answer
    // when the wrapped object is gone. From 1 to 10 the units go from coarse to fine, so a larger
    // number means a shorter unit: Days is 6, Hours 7. The numbers are labels, not factors.
    TimeOptionsUnitsUnknown = 0,
    TimeOptionsUnitsCenturies = 1,
    TimeOptionsUnitsDecades = 2,
    TimeOptionsUnitsYears = 3,
    TimeOptionsUnitsMonths = 4,
    TimeOptionsUnitsWeeks = 5,
    TimeOptionsUnitsDays = 6,
    TimeOptionsUnitsHours = 7,
    TimeOptionsUnitsMinutes = 8,
    TimeOptionsUnitsSeconds = 9,
    TimeOptionsUnitsMilliseconds = 10,
  };
  Q_ENUM(TimeOptionsUnits)

  enum UTurnRestriction : int {
    UTurnRestrictionAllowBacktrack = 0,
    UTurnRestrictionAtDeadEndsOnly = 1,
    UTurnRestrictionNoBackTrack = 2,
    UTurnRestrictionAtDeadEndsAndIntersections = 3,
    UTurnRestrictionServerDefault = 4,
  };
  Q_ENUM(UTurnRestriction)

  enum UnitType : int {
    // NoType is 3 and 0 is Linear, so an unset value reads as a length. The value tells which code
    // list applies: LinearUnitCode, AngularUnitCode or AreaUnitCode.
    UnitTypeLinear = 0,
    UnitTypeAngular = 1,
    UnitTypeArea = 2,
    UnitTypeNoType = 3,
  };
  Q_ENUM(UnitType)

  enum UtmConversionMode : int {
    UtmConversionModeNoMode = 0,
    UtmConversionModeUseNorthSouthLatitudeIndicators = 1,
  };
  Q_ENUM(UtmConversionMode)

  enum VerticalAlignment : int {
    // Counts upwards from the bottom, with BaseLine added at the end, and does not match Qt's
    // flags, where AlignTop is 0x20 and AlignBottom 0x40.
    VerticalAlignmentBottom = 0,
    VerticalAlignmentMiddle = 1,
    VerticalAlignmentTop = 2,
    VerticalAlignmentBaseLine = 3,
  };
  Q_ENUM(VerticalAlignment)

  enum WexoUnit : int {
    // Unlike in DirectionsLengthUnit, 0 is Unknown here and can serve as the unset value. The
    // order is not one of size: Kilometers 10 is followed by DecimalDegrees 11, an angle, and
    // Decimeters 12.
    WexoUnitUnknown = 0,
    WexoUnitInches = 1,
    WexoUnitPoints = 2,
    WexoUnitFeet = 3,
    WexoUnitYards = 4,
    WexoUnitMiles = 5,
    WexoUnitNauticalMiles = 6,
    WexoUnitMillimeters = 7,
    WexoUnitCentimeters = 8,
    WexoUnitMeters = 9,
    WexoUnitKilometers = 10,
    WexoUnitDecimalDegrees = 11,
    WexoUnitDecimeters = 12,
  };
  Q_ENUM(WexoUnit)

  enum WorkspaceFactoryType : int {
    // NoType is last, at 4, so it has to be assigned by name; zero is already a workspace kind.
    WorkspaceFactoryTypeVelm = 0,
    WorkspaceFactoryTypeShapeFile = 1,
    WorkspaceFactoryTypeFileGeodatabase = 2,
    WorkspaceFactoryTypeRaster = 3,
    WorkspaceFactoryTypeNoType = 4,
  };
  Q_ENUM(WorkspaceFactoryType)
};

// Whether a number QML handed over is one of the enumeration's values; the
// public API's older enumerations, left to the compiler's underlying type,
// take nothing else.
template <typename E>
bool isQmlEnumValue(E value)
{
  // valueToKey returns null for a number without a key. For LayerType, 10 finds
  // LayerTypeWmsDynamicMapService and gives true, while 9 finds nothing and gives false. The
  // answer depends on the type: -1 is valid for PortalMode but not for MapStatus. Call this before
  // casting a script's number to a runtime enumeration.
  return QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)) != nullptr;
}
