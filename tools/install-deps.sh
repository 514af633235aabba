#!/usr/bin/env bash
# Installs the Debian packages Gavlin's build and tests need. Idempotent: when
# every package is present it does nothing (no apt-get update, no network).
#   tools/install-deps.sh            build and test dependencies
#   tools/install-deps.sh --oracles  also the reference tools used to regenerate
#                                    test fixtures (never needed by the tests)
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config make
  # the layout check (clang-format) and the static checks (clang-tidy)
  clang-format clang-tidy
  # testing and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # common foundation
  libboost-system-dev libboost-filesystem-dev libboost-locale-dev
  libcpprest-dev libsqlite3-dev sqlite3
  # map core: boost::any, uuids and lexical_cast (header-only)
  libboost-dev
  # projection engine
  libexpat1-dev
  # rendering device: OpenGL ES 2 over EGL, headless on Mesa's llvmpipe
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # the Direct3D programs' HLSL texts are compiled and checked with glslang's
  # HLSL front end and the SPIR-V tools
  glslang-tools spirv-cross spirv-tools
  # the GPU pipeline cuts polygons into triangles with GLU's tessellator
  libglu1-mesa-dev
  # raster images and the 2D-kit stand-in: pixman and Cairo, PNG and JPEG codecs
  libcairo2-dev libpixman-1-dev libpng-dev libjpeg-dev zlib1g-dev libdeflate-dev
  # text: faces found with fontconfig, read with FreeType, shaped with
  # HarfBuzz, split into scripts and directions with ICU; DejaVu as the
  # default face
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libicu-dev fonts-dejavu-core
  # public API and QML plug-in: Qt 5.15, headless under Xvfb in tests
  qtbase5-dev qtdeclarative5-dev qml-module-qtquick2 qtpositioning5-dev
  libqt5sensors5-dev libqt5opengl5-dev xvfb xauth openssl
  # qmlplugindump: the QML module's type description for tools
  qtdeclarative5-dev-tools
  # QML position sources and compasses the position display wrappers drive
  qml-module-qtpositioning qml-module-qtsensors
  # geometry tests compare against GEOS
  libgeos-dev
  # peers the benchmarks measure against, side by side in one run
  rapidjson-dev libsimdjson-dev libproj-dev libgeographiclib-dev libgeos++-dev
  # GDAL's vector drivers (GeoPackage, shape files) beside our readers and writers
  libgdal-dev
  # shapelib: reads our spatial index files in tests; a shape file benchmark peer
  libshp-dev
  # glyph packing beside stb_rect_pack (header-only)
  libstb-dev
  # locator dictionaries beside a static trie's exact and prefix look-ups
  libmarisa-dev
  # locator grammar patterns beside PCRE2 (tests and benchmark)
  libpcre2-dev
  # definition documents: libxml2's reader and writer, for the benchmark only
  libxml2-dev
  # locale-independence tests need a decimal-comma locale; the GPS library's
  # calendar tests run in a far-off time zone
  locales-all tzdata
  # map core tests: the test host fetches from its in-process HTTP server
  # with libcurl (plain HTTP only, so either TLS flavour serves)
  libcurl4-gnutls-dev
  # fixture generators; the install tests' header check; the directions
  # documents the route solving module compiles in at build time
  python3
  # Debian packages of the toolkit (cpack -G DEB): shared-library
  # dependencies from dpkg-shlibdeps
  dpkg-dev file
)

if [[ "${1:-}" == "--oracles" ]]; then
  packages+=(proj-bin geographiclib-tools gdal-bin python3-gdal python3-mpmath libjpeg-turbo-progs
    python3-numpy python3-scipy python3-icu python3-shapely
    # the landmark fixtures: geodesic distances and azimuths
    python3-geographiclib
    # legend swatch PNGs are decoded with PIL
    python3-pil
    # text fixtures: shaping, bidirectional order, grapheme clusters, face tables
    libharfbuzz-bin libfribidi-bin python3-fonttools python3-regex fonts-noto-core
    python3-gi gir1.2-harfbuzz-0.0
    # the other spatial type's functions in the sqlite3 shell: the spatial
    # SQL layer's name and compressed-blob fixtures
    libsqlite3-mod-spatialite
    # xmllint: the definition document fixtures are checked with it
    libxml2-utils
    # the address town generator's edit distances
    python3-levenshtein
    # least-cost paths over the generated networks' descriptions (route
    # solving's and the on-device routing tests' expected costs and orders)
    python3-networkx
    # the GPS library's NMEA logs are decoded by gpsd's gpsdecode
    gpsd-clients
    # loads every core while the threaded tests run, to show their waits hold
    stress-ng
    # the Direct3D headers (headers only): the numbers of the rendering
    # device's Direct3D tables are read from them into a fixture
    mingw-w64-x86-64-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
