// The portal client's vocabulary: every member and parameter key, fixed
// value, path piece, HTTP name, upload format and default that the portal
// classes use, and the portal enumerations. Texts are built when the
// library loads and never change afterwards; the QML module reads
// DEFAULT_START and DEFAULT_NUM from the library itself.
#pragma once

#include "qt_api/portal_item_type.h"

#include <QString>
#include <QtGlobal>

namespace Gavlin {

enum class PortalAccess { Organization = 0, Private = 1, Public = 2, Shared = 3 };
enum class PortalFileType {
  Unknown = -1,
  CSV = 0,
  Shapefile = 1,
  TilePackage = 2,
  FeatureService = 3,
  FeatureCollection = 4,
  ServiceDefinition = 5
};
enum class PortalMode { Unknown = -1, MultiTenant = 0, SingleTenant = 1 };
enum class PortalStatus { Unknown = -1, Partial = 0, Processing = 1, Failed = 2, Completed = 3 };
enum class PortalSortOrder { Ascending = 0, Descending = 1 };
enum class PortalReadyState { Uninitialized = 0, Loading = 1, Error = 2, Complete = 3, Aborting = 4 };
enum class PortalRequestMethod { Get = 0, Post = 1 };

class PortalConstants {
public:
  // The default of the setting PortalSettings::defaultPortalUrl(), the
  // portal a new Portal starts with: empty, so that no outside address is
  // built in and nothing is sent before the application names a portal.
  static const QString DEFAULT_PORTAL_URL;

  // Member and parameter keys.
  static const QString KEY_ACCESS;                           // "access"
  static const QString KEY_ACCESS_INFORMATION;               // "accessInformation"
  static const QString KEY_ACCESS_TOKEN;                     // "access_token"
  static const QString KEY_ALL_SSL;                          // "allSSL"
  static const QString KEY_ASYNC;                            // "async"
  static const QString KEY_AVAILABLE_CREDITS;                // "availableCredits"
  static const QString KEY_AVG_RATING;                       // "avgRating"
  static const QString KEY_AUTH_INFO;                        // "authInfo"
  static const QString KEY_BASEMAP_GALLERY_GROUP_QUERY;      // "basemapGalleryGroupQuery"
  static const QString KEY_CAN_LIST_APPS;                    // "canListApps"
  static const QString KEY_CAN_LIST_DATA;                    // "canListData"
  static const QString KEY_CAN_LIST_PRE_PROVISIONED_ITEMS;   // "canListPreProvisionedItems"
  static const QString KEY_CAN_SEARCH_PUBLIC;                // "canSearchPublic"
  static const QString KEY_CAN_SHARE_PUBLIC;                 // "canSharePublic"
  static const QString KEY_CLEAR_EMPTY_FIELDS;               // "clearEmptyFields"
  static const QString KEY_CLIENT_ID;                        // "client_id"
  static const QString KEY_CLIENT_SECRET;                    // "client_secret"
  static const QString KEY_CODE;                             // "code"
  static const QString KEY_COLOR_SETS_GROUP_QUERY;           // "colorSetsGroupQuery"
  static const QString KEY_COMMENTS_ENABLED;                 // "commentsEnabled"
  static const QString KEY_CREATED;                          // "created"
  static const QString KEY_CULTURE;                          // "culture"
  static const QString KEY_CURRENT_FOLDER;                   // "currentFolder"
  static const QString KEY_CURRENT_VERSION;                  // "currentVersion"
  static const QString KEY_CUSTOM_BASE_URL;                  // "customBaseUrl"
  static const QString KEY_DEFAULT_BASEMAP;                  // "defaultBasemap"
  static const QString KEY_DEFAULT_EXTENT;                   // "defaultExtent"
  static const QString KEY_DESCRIPTION;                      // "description"
  static const QString KEY_DETAILS;                          // "details"
  static const QString KEY_DEVICE;                           // "device"
  static const QString KEY_DEVICE_ID;                        // "deviceId"
  static const QString KEY_DEVICE_TOKEN;                     // "deviceToken"
  static const QString KEY_EMAIL;                            // "email"
  static const QString KEY_ERROR;                            // "error"
  static const QString KEY_ENCODED_SERVICE_URL;              // "encodedServiceURL"
  static const QString KEY_EVERYONE;                         // "everyone"
  static const QString KEY_EXPIRES;                          // "expires"
  static const QString KEY_EXPIRES_IN;                       // "expires_in"
  static const QString KEY_EXTENT;                           // "extent"
  static const QString KEY_F;                                // "f"
  static const QString KEY_FEATURED_GROUPS;                  // "featuredGroups"
  static const QString KEY_FEATURED_GROUPS_ID;               // "featuredGroupsId"
  static const QString KEY_FEATURED_ITEMS_GROUP_QUERY;       // "featuredItemsGroupQuery"
  static const QString KEY_FILE;                             // "file"
  static const QString KEY_FILENAME;                         // "filename"
  static const QString KEY_FILETYPE;                         // "filetype"
  static const QString KEY_FOLDER;                           // "folder"
  static const QString KEY_FOLDERS;                          // "folders"
  static const QString KEY_FULL_NAME;                        // "fullName"
  static const QString KEY_GALLERY_TEMPLATES_GROUP_QUERY;    // "galleryTemplatesGroupQuery"
  static const QString KEY_GRANT_TYPE;                       // "grant_type"
  static const QString KEY_GROUPS;                           // "groups"
  static const QString KEY_HELP_BASE;                        // "helpBase"
  static const QString KEY_HELP_MAP;                         // "helpMap"
  static const QString KEY_HELPER_SERVICES;                  // "helperServices"
  static const QString KEY_HOME_PAGE_FEATURED_CONTENT;       // "homePageFeaturedContent"
  static const QString KEY_HOME_PAGE_FEATURED_CONTENT_COUNT; // "homePageFeaturedContentCount"
  static const QString KEY_ID;                               // "id"
  static const QString KEY_IP_CNTRY_CODE;                    // "ipCntryCode"
  static const QString KEY_IS_INVITATION_ONLY;               // "isInvitationOnly"
  static const QString KEY_IS_PORTAL;                        // "isPortal"
  static const QString KEY_IS_TOKEN_BASED_SECURITY;          // "isTokenBasedSecurity"
  static const QString KEY_IS_VIEW_ONLY;                     // "isViewOnly"
  static const QString KEY_ITEMID;                           // "itemid"
  static const QString KEY_ITEM_ID;                          // "itemId"
  static const QString KEY_ITEM_TYPE;                        // "itemType"
  static const QString KEY_ITEMS;                            // "items"
  static const QString KEY_JOB_ID;                           // "jobId"
  static const QString KEY_KEY;                              // "key"
  static const QString KEY_LAYER_TEMPLATES_GROUP_QUERY;      // "layerTemplatesGroupQuery"
  static const QString KEY_LICENSE_INFO;                     // "licenseInfo"
  static const QString KEY_MAX_TOKEN_EXPIRATION_MINUTES;     // "maxTokenExpirationMinutes"
  static const QString KEY_MESSAGE;                          // "message"
  static const QString KEY_MODIFIED;                         // "modified"
  static const QString KEY_MULTIPART;                        // "multipart"
  static const QString KEY_NAME;                             // "name"
  static const QString KEY_NEXT_START;                       // "nextStart"
  static const QString KEY_NUM;                              // "num"
  static const QString KEY_NUM_COMMENTS;                     // "numComments"
  static const QString KEY_NUM_RATINGS;                      // "numRatings"
  static const QString KEY_NUM_VIEWS;                        // "numViews"
  static const QString KEY_ORG;                              // "org"
  static const QString KEY_ORG_ID;                           // "orgId"
  static const QString KEY_OUTPUT_TYPE;                      // "outputType"
  static const QString KEY_OVERWRITE;                        // "overwrite"
  static const QString KEY_OWNER;                            // "owner"
  static const QString KEY_OWNER_FOLDER;                     // "ownerFolder"
  static const QString KEY_OWNING_SYSTEM_URL;                // "owningSystemUrl"
  static const QString KEY_PART_NUM;                         // "partNum"
  static const QString KEY_PASSWORD;                         // "password"
  static const QString KEY_PHONE;                            // "phone"
  static const QString KEY_PORTAL_HOSTNAME;                  // "portalHostname"
  static const QString KEY_PORTAL_MODE;                      // "portalMode"
  static const QString KEY_PORTAL_NAME;                      // "portalName"
  static const QString KEY_PORTAL_THUMBNAIL;                 // "portalThumbnail"
  static const QString KEY_PORTAL_THUMBNAIL_URL;             // "portalThumbnailUrl"
  static const QString KEY_PREFERRED_VIEW;                   // "preferredView"
  static const QString KEY_PUBLISH_PARAMETERS;               // "publishParameters"
  static const QString KEY_Q;                                // "q"
  static const QString KEY_QUERY;                            // "query"
  static const QString KEY_REDIRECT_URI;                     // "redirect_uri"
  static const QString KEY_REFERER;                          // "referer"
  static const QString KEY_REFRESH_TOKEN;                    // "refresh_token"
  static const QString KEY_REGION;                           // "region"
  static const QString KEY_RESOURCES;                        // "resources"
  static const QString KEY_RESPONSE_TYPE;                    // "response_type"
  static const QString KEY_RESULTS;                          // "results"
  static const QString KEY_ROLE;                             // "role"
  static const QString KEY_ROTATOR_PANELS;                   // "rotatorPanels"
  static const QString KEY_SERVICE_ITEM_ID;                  // "serviceItemId"
  static const QString KEY_SERVICES;                         // "services"
  static const QString KEY_SERVICEURL;                       // "serviceurl"
  static const QString KEY_SHOW_HOME_PAGE_DESCRIPTION;       // "showHomePageDescription"
  static const QString KEY_SIZE;                             // "size"
  static const QString KEY_SNIPPET;                          // "snippet"
  static const QString KEY_SORT_FIELD;                       // "sortField"
  static const QString KEY_SORT_ORDER;                       // "sortOrder"
  static const QString KEY_SPATIAL_REFERENCE;                // "spatialReference"
  static const QString KEY_SSL;                              // "ssl"
  static const QString KEY_START;                            // "start"
  static const QString KEY_STATUS;                           // "status"
  static const QString KEY_STATUS_MESSAGE;                   // "statusMessage"
  static const QString KEY_STORAGE_QUOTA;                    // "storageQuota"
  static const QString KEY_STORAGE_USAGE;                    // "storageUsage"
  static const QString KEY_SUBSCRIPTION_INFO;                // "subscriptionInfo"
  static const QString KEY_SUCCESS;                          // "success"
  static const QString KEY_SUPPORTS_HOSTED_SERVICES;         // "supportsHostedServices"
  static const QString KEY_SUPPORTS_OAUTH;                   // "supportsOAuth"
  static const QString KEY_SYMBOL_SETS_GROUP_QUERY;          // "symbolSetsGroupQuery"
  static const QString KEY_TAGS;                             // "tags"
  static const QString KEY_TEMPLATES_GROUP_QUERY;            // "templatesGroupQuery"
  static const QString KEY_TEXT;                             // "text"
  static const QString KEY_THUMBNAIL;                        // "thumbnail"
  static const QString KEY_THUMBNAIL_URL;                    // "thumbnailUrl"
  static const QString KEY_TITLE;                            // "title"
  static const QString KEY_TOKEN;                            // "token"
  static const QString KEY_TOKEN_SERVICES_URL;               // "tokenServicesUrl"
  static const QString KEY_TOKEN_TYPE;                       // "token_type"
  static const QString KEY_TOTAL;                            // "total"
  static const QString KEY_TYPE;                             // "type"
  static const QString KEY_TYPE_KEYWORDS;                    // "typeKeywords"
  static const QString KEY_USER;                             // "user"
  static const QString KEY_USERNAME;                         // "username"
  static const QString KEY_USER_MEMBERSHIP;                  // "userMembership"
  static const QString KEY_URL;                              // "url"
  static const QString KEY_URL_KEY;                          // "urlKey"

  // Fixed parameter and member values.
  static const QString VAL_ASC;                 // "asc"
  static const QString VAL_DESC;                // "desc"
  static const QString VAL_AUTHORIZATION_CODE;  // "authorization_code"
  static const QString VAL_CLIENT_CREDENTIALS;  // "client_credentials"
  static const QString VAL_PARTIAL;             // "partial"
  static const QString VAL_PROCESSING;          // "processing"
  static const QString VAL_FAILED;              // "failed"
  static const QString VAL_COMPLETED;           // "completed"
  static const QString VAL_ORG;                 // "org"
  static const QString VAL_PRIVATE;             // "private"
  static const QString VAL_PUBLIC;              // "public"
  static const QString VAL_SHARED;              // "shared"
  static const QString VAL_TRUE;                // "true"
  static const QString VAL_FALSE;               // "false"
  static const QString VAL_JSON;                // "json"
  static const QString VAL_PJSON;               // "pjson"
  static const QString VAL_DEVICE;              // "device"
  static const QString VAL_FILE_TYPE_CSV;       // "csv"
  static const QString VAL_FILE_TYPE_SHAPEFILE; // "shapefile"
  static const QString VAL_MODE_MULTITENANT;    // "multitenant"
  static const QString VAL_MODE_SINGLETENANT;   // "singletenant"
  // Item type texts, in the order of PortalItemType.
  static const QString VAL_ITEM_TYPE_DRUMLO_PACKAGE;               // "Drumlo Package"
  static const QString VAL_ITEM_TYPE_BASEMAP_PACKAGE;              // "Basemap Package"
  static const QString VAL_ITEM_TYPE_TESSARY_WEB_SCENE;            // "Tessary Web Scene"
  static const QString VAL_ITEM_TYPE_CSV;                          // "CSV"
  static const QString VAL_ITEM_TYPE_CODE_SAMPLE;                  // "Code Sample"
  static const QString VAL_ITEM_TYPE_CODE_ATTACHMENT;              // "Code Attachment"
  static const QString VAL_ITEM_TYPE_COLOR_SET;                    // "Color Set"
  static const QString VAL_ITEM_TYPE_DESKTOP_ADD_IN;               // "Desktop Add In"
  static const QString VAL_ITEM_TYPE_DESKTOP_APPLICATION;          // "Desktop Application"
  static const QString VAL_ITEM_TYPE_DESKTOP_APPLICATION_TEMPLATE; // "Desktop Application Template"
  static const QString VAL_ITEM_TYPE_DOCUMENT_LINK;                // "Document Link"
  static const QString VAL_ITEM_TYPE_PELLIMAR_ADD_IN;              // "Pellimar Add In"
  static const QString VAL_ITEM_TYPE_PELLIMAR_LAYER;               // "Pellimar Layer"
  static const QString VAL_ITEM_TYPE_PELLIMAR_MAP;                 // "Pellimar Map"
  static const QString VAL_ITEM_TYPE_FEATURE_COLLECTION;           // "Feature Collection"
  static const QString VAL_ITEM_TYPE_FEATURE_COLLECTION_TEMPLATE;  // "Feature Collection Template"
  static const QString VAL_ITEM_TYPE_FEATURE_SERVICE;              // "Feature Service"
  static const QString VAL_ITEM_TYPE_GEOCODING_SERVICE;            // "Geocoding Service"
  static const QString VAL_ITEM_TYPE_GEODATA_SERVICE;              // "Geodata Service"
  static const QString VAL_ITEM_TYPE_GEOMETRY_SERVICE;             // "Geometry Service"
  static const QString VAL_ITEM_TYPE_GEOPROCESSING_PACKAGE;        // "Geoprocessing Package"
  static const QString VAL_ITEM_TYPE_GEOPROCESSING_SAMPLE;         // "Geoprocessing Sample"
  static const QString VAL_ITEM_TYPE_GEOPROCESSING_SERVICE;        // "Geoprocessing Service"
  static const QString VAL_ITEM_TYPE_GLOBE_DOCUMENT;               // "Globe Document"
  static const QString VAL_ITEM_TYPE_GLOBE_SERVICE;                // "Globe Service"
  static const QString VAL_ITEM_TYPE_IMAGE;                        // "Image"
  static const QString VAL_ITEM_TYPE_IMAGE_SERVICE;                // "Image Service"
  static const QString VAL_ITEM_TYPE_KML;                          // "KML"
  static const QString VAL_ITEM_TYPE_LAYER;                        // "Layer"
  static const QString VAL_ITEM_TYPE_LAYER_PACKAGE;                // "LayerPackage"
  static const QString VAL_ITEM_TYPE_LOCATOR_PACKAGE;              // "Locator Package"
  static const QString VAL_ITEM_TYPE_MAP_DOCUMENT;                 // "Map Document"
  static const QString VAL_ITEM_TYPE_MAP_PACKAGE;                  // "Map Package"
  static const QString VAL_ITEM_TYPE_MAP_SERVICE;                  // "Map Service"
  static const QString VAL_ITEM_TYPE_MAP_TEMPLATE;                 // "Map Template"
  static const QString VAL_ITEM_TYPE_MICROSOFT_EXCEL;              // "Microsoft Excel"
  static const QString VAL_ITEM_TYPE_MICROSOFT_POWER_POINT;        // "Microsoft PowerPoint"
  static const QString VAL_ITEM_TYPE_MICROSOFT_WORD;               // "Microsoft Word"
  static const QString VAL_ITEM_TYPE_MOBILE_APPLICATION;           // "Mobile Application"
  static const QString VAL_ITEM_TYPE_NETWORK_ANALYSIS_SERVICE;     // "Network Analysis Service"
  static const QString VAL_ITEM_TYPE_TOLVARIC_ADD_IN;              // "Tolvaric Add In"
  static const QString VAL_ITEM_TYPE_OPERATION_VIEW;               // "Operation View"
  static const QString VAL_ITEM_TYPE_PDF;                          // "PDF"
  static const QString VAL_ITEM_TYPE_PROJECT_PACKAGE;              // "Project Package"
  static const QString VAL_ITEM_TYPE_PUBLISHED_MAP;                // "Published Map"
  static const QString VAL_ITEM_TYPE_RULE_PACKAGE;                 // "Rule Package"
  static const QString VAL_ITEM_TYPE_SCENE_DOCUMENT;               // "Scene Document"
  static const QString VAL_ITEM_TYPE_SERVICE_DEFINITION;           // "Service Definition"
  static const QString VAL_ITEM_TYPE_SHAPEFILE;                    // "Shapefile"
  static const QString VAL_ITEM_TYPE_SYMBOL_SET;                   // "Symbol Set"
  static const QString VAL_ITEM_TYPE_TASK_FILE;                    // "Task File"
  static const QString VAL_ITEM_TYPE_TILE_PACKAGE;                 // "Tile Package"
  static const QString VAL_ITEM_TYPE_VISIO_DOCUMENT;               // "Visio Document"
  static const QString VAL_ITEM_TYPE_WEB_MAP;                      // "Web Map"
  static const QString VAL_ITEM_TYPE_WEB_MAPPING_APPLICATION;      // "Web Mapping Application"
  static const QString VAL_ITEM_TYPE_WEB_SCENE;                    // "Web Scene"
  static const QString VAL_ITEM_TYPE_WMS;                          // "WMS"
  static const QString VAL_ITEM_TYPE_WINDOWS_MOBILE_PACKAGE;       // "Windows Mobile Package"
  static const QString VAL_ITEM_TYPE_DORMINTH_PACKAGE;             // "Dorminth Package"
  static const QString VAL_ITEM_TYPE_DORMINTH_SERVICE;             // "Dorminth Service"

  // URL path pieces, each with its leading slash.
  static const QString PATH_ACCOUNTS;        // "/accounts"
  static const QString PATH_ADD_ITEM;        // "/addItem"
  static const QString PATH_ADD_PART;        // "/addPart"
  static const QString PATH_ADD_RESOURCE;    // "/addResource"
  static const QString PATH_ANALYZE;         // "/analyze"
  static const QString PATH_COMMIT;          // "/commit"
  static const QString PATH_COMMUNITY;       // "/community"
  static const QString PATH_CONTENT;         // "/content"
  static const QString PATH_DATA;            // "/data"
  static const QString PATH_DELETE;          // "/delete"
  static const QString PATH_FEATURES;        // "/features"
  static const QString PATH_GROUPS;          // "/groups"
  static const QString PATH_INFO;            // "/info"
  static const QString PATH_ITEMS;           // "/items"
  static const QString PATH_OAUTH2;          // "/oauth2"
  static const QString PATH_PORTALS;         // "/portals"
  static const QString PATH_PUBLISH;         // "/publish"
  static const QString PATH_REGISTER_DEVICE; // "/registerDevice"
  static const QString PATH_REMOVE_RESOURCE; // "/removeResource"
  static const QString PATH_REST;            // "/rest"
  static const QString PATH_RESOURCES;       // "/resources"
  static const QString PATH_SEARCH;          // "/search"
  static const QString PATH_SELF;            // "/self"
  static const QString PATH_SHARE;           // "/share"
  static const QString PATH_SHARING;         // "/sharing"
  static const QString PATH_STATUS;          // "/status"
  static const QString PATH_THUMBNAIL;       // "/thumbnail"
  static const QString PATH_TOKEN;           // "/token"
  static const QString PATH_UPDATE;          // "/update"
  static const QString PATH_USERS;           // "/users"

  // HTTP header and content type names.
  static const QString HTTP_HEADER_CONTENT_TYPE;                            // "Content-Type"
  static const QString HTTP_CONTENT_TYPE_APPLICATION_OCTET_STREAM;          // "application/octet-stream"
  static const QString HTTP_CONTENT_TYPE_APPLICATION_X_WWW_FORM_URLENCODED; // "application/x-www-form-urlencoded"
  static const QString HTTP_CONTENT_TYPE_APPLICATION_ZIP;                   // "application/zip"
  static const QString HTTP_CONTENT_TYPE_MULTIPART_FORM_DATA;               // "multipart/form-data"
  static const QString HTTP_CONTENT_TYPE_IMAGE_JPEG;                        // "image/jpeg"
  static const QString HTTP_CONTENT_TYPE_IMAGE_PNG;                         // "image/png"
  static const QString HTTP_CONTENT_TYPE_IMAGE_GIF;                         // "image/gif"
  static const QString HTTP_CONTENT_TYPE_TEXT_PLAIN_CHARSET_UTF_8;          // "text/plain;charset=utf-8"

  // Upload format names, compared with file suffixes.
  static constexpr const char* FORMAT_ZIP = "ZIP";
  static constexpr const char* FORMAT_GIF = "GIF";
  static constexpr const char* FORMAT_PNG = "PNG";
  static constexpr const char* FORMAT_JPG = "JPG";

  // What a reader gives for an absent or null member.
  static constexpr bool DEFAULT_ALL_SSL = false;
  static constexpr double DEFAULT_AVAILABLE_CREDITS = 0;
  static constexpr int DEFAULT_AVG_RATING = 0;
  static constexpr bool DEFAULT_CAN_LIST_APPS = false;
  static constexpr bool DEFAULT_CAN_LIST_DATA = false;
  static constexpr bool DEFAULT_CAN_LIST_PRE_PROVISIONED_ITEMS = false;
  static constexpr bool DEFAULT_CAN_SEARCH_PUBLIC = true;
  static constexpr bool DEFAULT_CAN_SHARE_PUBLIC = true;
  static constexpr bool DEFAULT_CLEAR_EMPTY_FIELDS = false;
  static constexpr bool DEFAULT_COMMENTS_ENABLED = true;
  static constexpr int DEFAULT_HOME_PAGE_FEATURED_CONTENT_COUNT = 0;
  static constexpr bool DEFAULT_IS_INVITATION_ONLY = true;
  static constexpr bool DEFAULT_IS_PORTAL = false;
  static constexpr bool DEFAULT_IS_TOKEN_BASED_SECURITY = false;
  static constexpr bool DEFAULT_IS_VIEW_ONLY = false;
  static constexpr int DEFAULT_MAX_TOKEN_EXPIRATION_MINUTES = -1;
  static constexpr int DEFAULT_NEXT_START = -1;
  static constexpr int DEFAULT_NUM_COMMENTS = 0;
  static constexpr int DEFAULT_NUM_RATINGS = 0;
  static constexpr int DEFAULT_NUM_VIEWS = 0;
  static constexpr bool DEFAULT_SHOW_HOME_PAGE_DESCRIPTION = true;
  static constexpr int DEFAULT_SIZE = -1;
  static constexpr qint64 DEFAULT_STORAGE_QUOTA = -1;
  static constexpr qint64 DEFAULT_STORAGE_USAGE = -1;
  static constexpr bool DEFAULT_SUCCESS = true;
  static constexpr bool DEFAULT_SUPPORTS_HOSTED_SERVICES = true;
  static constexpr bool DEFAULT_SUPPORTS_OAUTH = true;
  static constexpr int DEFAULT_TOTAL = -1;
  // Exported as data: the QML module reads them from the library.
  static const int DEFAULT_START; // 1
  static const int DEFAULT_NUM;   // 10
};

} // namespace Gavlin
