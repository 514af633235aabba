// The world map: the countries of a local GeoPackage coloured by continent,
// 1,000 km geodesic circles around five capitals and the great circle from
// London to Tokyo, in Web Mercator or Robinson, with the map scale and the
// pointer's coordinates in MGRS and degrees, minutes and seconds. A
// scripted tour pans, zooms and rotates the map and photographs each step.
import QtQuick 2.15
import Torvik.Runtime 10.26

Item {
    id: root

    readonly property var capitals: [
        { name: "London", x: -0.1276, y: 51.5072 },
        { name: "Tokyo", x: 139.6917, y: 35.6895 },
        { name: "Nairobi", x: 36.8219, y: -1.2921 },
        { name: "Brasília", x: -47.8825, y: -15.7942 },
        { name: "Canberra", x: 149.1300, y: -35.2809 }
    ]
    readonly property string robinsonWkt: 'PROJCS["World_Robinson",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",' +
        'SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],' +
        'PROJECTION["Robinson"],PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],' +
        'PARAMETER["Central_Meridian",0.0],UNIT["Meter",1.0]]'
    // Each country's name, horizontal inside it, dark on a light halo;
    // the engine leaves out names that would overlap.
    readonly property var countryLabels: ({
        labelExpression: "[name]",
        labelPlacement: "wexoServerPolygonPlacementAlwaysHorizontal",
        symbol: { type: "wexoTS", color: [23, 32, 42, 255], borderLineColor: [255, 255, 255, 200], borderLineSize: 1,
                  font: { family: "DejaVu Sans", size: 10 } }
    })
    property bool robinson: false
    property point pointer: Qt.point(width / 2, height / 2)

    SpatialReference { id: wgs84; wkid: 4326 }
    SpatialReference { id: webMercator; wkid: 3857 }
    SpatialReference { id: robinsonReference; wkt: root.robinsonWkt }

    function mapReference() { return robinson ? robinsonReference : webMercator }

    Geodatabase { id: countriesFile; path: demo.dataPath }

    SimpleLineSymbol { id: border; color: "#5d6d7e"; width: 0.6 }
    SimpleFillSymbol { id: africa; color: "#e9b872"; outline: border }
    SimpleFillSymbol { id: antarctica; color: "#f4f6f7"; outline: border }
    SimpleFillSymbol { id: asia; color: "#e57f6e"; outline: border }
    SimpleFillSymbol { id: europe; color: "#8fb8de"; outline: border }
    SimpleFillSymbol { id: northAmerica; color: "#9bc995"; outline: border }
    SimpleFillSymbol { id: oceania; color: "#c39bd3"; outline: border }
    SimpleFillSymbol { id: southAmerica; color: "#f7dc6f"; outline: border }

    // One colour per continent, read from the table's "continent" field.
    UniqueValueRenderer {
        id: byContinent
        attributeNames: ["continent"]
        defaultSymbol: SimpleFillSymbol { color: "#bdc3c7"; outline: border }
        UniqueValueInfo { value: ["Africa"]; label: "Africa"; symbol: africa }
        UniqueValueInfo { value: ["Antarctica"]; label: "Antarctica"; symbol: antarctica }
        UniqueValueInfo { value: ["Asia"]; label: "Asia"; symbol: asia }
        UniqueValueInfo { value: ["Europe"]; label: "Europe"; symbol: europe }
        UniqueValueInfo { value: ["North America"]; label: "North America"; symbol: northAmerica }
        UniqueValueInfo { value: ["Oceania"]; label: "Oceania"; symbol: oceania }
        UniqueValueInfo { value: ["South America"]; label: "South America"; symbol: southAmerica }
    }

    SimpleFillSymbol { id: oceanSymbol; color: "#d6eaf8"; outline: SimpleLineSymbol { color: "#85929e"; width: 1 } }
    SimpleFillSymbol { id: circleSymbol; color: "#40c0392b"; outline: SimpleLineSymbol { color: "#c0392b"; width: 1.5 } }
    SimpleLineSymbol { id: routeSymbol; color: "#1b4f72"; width: 2.5; style: Enums.SimpleLineSymbolStyleDash }
    SimpleMarkerSymbol { id: capitalSymbol; color: "#1b4f72"; size: 7; style: Enums.SimpleMarkerSymbolStyleCircle
                         outline: SimpleLineSymbol { color: "white"; width: 1 } }

    Map {
        id: map
        anchors.fill: parent
        wexoLogoVisible: false
        wrapAroundEnabled: false
        animationDuration: 1.2
        onStatusChanged: if (status === Enums.MapStatusReady) tour.mapReady()
    }

    // The layers, made again for each projection.
    Component {
        id: oceanLayerMaker
        GraphicsLayer { }
    }
    // The countries: a feature layer over the GeoPackage's table, which
    // the map projects from the table's WGS 84 into its own system; its
    // renderer colours them by continent and the label engine names them
    // by their "name" field.
    Component {
        id: countriesLayerMaker
        FeatureLayer {
            renderer: byContinent
            enableLabels: true
            labelingInfo: [
                LabelingInfo { json: root.countryLabels }
            ]
        }
    }
    Component {
        id: overlayLayerMaker
        GraphicsLayer { }
    }
    Component { id: graphicMaker; Graphic { } }
    Component { id: pointMaker; Point { } }
    Component { id: polygonMaker; Polygon { } }
    Component { id: polylineMaker; Polyline { } }
    Component { id: envelopeMaker; Envelope { } }
    Component { id: ellipseMaker; GeodesicEllipseParameters { unit: LinearUnit { wkid: 9036 } } }
    LinearUnit { id: kilometres; wkid: 9036 }

    readonly property var makers: ({ Point: pointMaker, Polygon: polygonMaker, Polyline: polylineMaker })

    // A geometry of longitudes and latitudes from its JSON.
    function geographic(type, json) {
        json.spatialReference = { wkid: 4326 }
        var made = makers[type].createObject(root)
        made.json = json
        return made
    }

    // The world's outline: the graticule's edge, densified so that it bends
    // with the projection.
    function worldOutline() {
        var ring = []
        var top = robinson ? 90 : 85.05
        for (var x = -180; x <= 180; x += 5) ring.push([x, top])
        for (var y = top; y >= -top; y -= 5) ring.push([180, y])
        for (x = 180; x >= -180; x -= 5) ring.push([x, -top])
        for (y = -top; y <= top; y += 5) ring.push([-180, y])
        return geographic("Polygon", { rings: [ring] })
    }

    function addGraphic(layer, geometry, symbol) {
        var g = graphicMaker.createObject(root, { geometry: geometry.project(mapReference()), symbol: symbol })
        layer.addGraphic(g)
        g.destroy()
    }

    function geodesicCircle(capital) {
        var parameters = ellipseMaker.createObject(root, {
            center: geographic("Point", { x: capital.x, y: capital.y }),
            semiAxis1Length: 1000, semiAxis2Length: 1000, axisDirection: 0,
            maxSegmentLength: 50, geometryType: Enums.GeometryTypePolygon })
        return TorvikRuntime.geometryEngine.createGeodesicEllipse(parameters)
    }

    function greatCircle(from, to) {
        var line = geographic("Polyline", { paths: [[[from.x, from.y], [to.x, to.y]]] })
        return line.geodesicDensify(100, kilometres)
    }

    function buildLayers() {
        map.reset()
        // The first view; the map is ready once it has a spatial reference
        // and an extent.
        showWorld()
        map.spatialReference = mapReference()
        var ocean = oceanLayerMaker.createObject(map)
        addGraphic(ocean, worldOutline(), oceanSymbol)
        map.addLayer(ocean)
        var countries = countriesFile.geodatabaseFeatureTables[0]
        if (countries)
            map.addLayer(countriesLayerMaker.createObject(map, { featureTable: countries }))
        var overlay = overlayLayerMaker.createObject(map)
        for (var i = 0; i < capitals.length; ++i)
            addGraphic(overlay, geodesicCircle(capitals[i]), circleSymbol)
        addGraphic(overlay, greatCircle(capitals[0], capitals[1]), routeSymbol)
        for (i = 0; i < capitals.length; ++i)
            addGraphic(overlay, geographic("Point", { x: capitals[i].x, y: capitals[i].y }), capitalSymbol)
        map.addLayer(overlay)
    }

    // The whole world in the view: the graticule's projected extent, its
    // widest place the equator at 180° and its highest the pole (80° in
    // Web Mercator, whose pole lies at infinity). A corner such as
    // (180°, 90°) will not do: in Robinson it lies on the short pole line.
    function showWorld() {
        var east = geographic("Point", { x: 180, y: 0 }).project(mapReference())
        var north = geographic("Point", { x: 0, y: robinson ? 90 : 80 }).project(mapReference())
        var world = envelopeMaker.createObject(root, {
            xMin: -east.x, yMin: -north.y, xMax: east.x, yMax: north.y, spatialReference: mapReference() })
        if (map.status !== Enums.MapStatusReady)
            map.fullExtent = world
        map.extent = world
    }

    function pointAt(lon, lat) { return geographic("Point", { x: lon, y: lat }).project(mapReference()) }

    // The pointer's place on the earth; the window's centre until the
    // pointer moves.
    function pointerText() {
        if (map.status !== Enums.MapStatusReady)
            return ""
        var here = map.toMapPoint(pointer.x, pointer.y)
        if (!here || isNaN(here.x))
            return ""
        var geo = here.project(wgs84)
        if (!geo || isNaN(geo.x) || Math.abs(geo.y) > 90)
            return "off the earth"
        return "MGRS " + geo.toMgrs(Enums.MgrsConversionModeAutomatic, 5, true, true) +
               "    " + geo.toDegreesMinutesSeconds(0)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: true
        onPositionChanged: root.pointer = Qt.point(mouse.x, mouse.y)
    }

    Rectangle {
        id: hostText
        anchors { left: parent.left; bottom: parent.bottom; margins: 10 }
        width: overlayText.implicitWidth + 16; height: overlayText.implicitHeight + 10
        radius: 4; color: "#d0ffffff"
        Text {
            id: overlayText
            anchors.centerIn: parent
            font.pixelSize: 14
            color: "#17202a"
            text: {
                map.extent  // refreshed as the map moves
                root.pointer
                var turned = Math.round(map.mapRotation)
                return (robinson ? "Robinson" : "Web Mercator") + "    scale 1:" +
                       Math.round(map.mapScale).toLocaleString(Qt.locale("C"), "f", 0) +
                       (turned % 360 ? "    turned " + turned + "°" : "") + "\n" + root.pointerText()
            }
        }
    }

    // The tour: a list of steps, each started by the timer once the
    // previous one has had its time; moving steps are timed, in the whole
    // and by their kind (timed names it).
    QtObject {
        id: tour
        property int step: -1
        property bool started: false
        // "picture xMin yMin xMax yMax" of the map's extent at each picture.
        property var extents: []
        readonly property var steps: [
            { file: "view1_world.png", wait: 2500, timed: "", run: function() { showWorld() } },
            { file: "view2_pan_europe.png", wait: 2200, timed: "pan", run: function() { map.panTo(pointAt(15, 50)) } },
            { file: "view3_zoom_europe.png", wait: 2200, timed: "zoom", run: function() { map.zoomToScale(25000000, pointAt(15, 50)) } },
            { file: "view4_rotated.png", wait: 2200, timed: "rotation", run: function() { map.setMapRotation(30, map.width / 2, map.height / 2) },
              reached: function() { return Math.abs(map.mapRotation - 30) < 0.01 } },
            { file: "view5_robinson.png", wait: 3500, timed: "", run: function() { root.robinson = true; buildLayers() } }
        ]
        function mapReady() {
            if (step === 4) {
                showWorld()
                return
            }
            if (started)
                return
            started = true
            showWorld()
            if (demo.firstViewOnly || demo.tour)
                next()
        }
        function next() {
            step += 1
            if (demo.firstViewOnly && step > 0) {
                demo.finish(root.writeChecks(), "the check files were not written")
                return
            }
            if (step >= steps.length) {
                demo.finish(true, "")
                return
            }
            if (steps[step].timed)
                demo.beginTiming(steps[step].timed)
            steps[step].run()
            stepTimer.interval = steps[step].wait
            stepTimer.start()
        }
    }

    Timer {
        id: stepTimer
        repeat: false
        // A step with a goal waits for it (a slow machine's animation may
        // outlast the step's time), up to as long again.
        property int extraWaits: 0
        onTriggered: {
            var current = tour.steps[tour.step]
            if (current.reached && !current.reached()) {
                if (extraWaits * 100 < current.wait) {
                    extraWaits += 1
                    interval = 100
                    start()
                    return
                }
                demo.finish(false, current.file + ": the step never reached its goal")
                return
            }
            extraWaits = 0
            demo.endTiming()
            var e = map.extent
            tour.extents.push(tour.steps[tour.step].file + " " + e.xMin + " " + e.yMin + " " + e.xMax + " " + e.yMax)
            if (!demo.writeText("extents.txt", tour.extents.join("\n") + "\n")) {
                demo.finish(false, "cannot write extents.txt")
                return
            }
            if (!demo.shoot(tour.steps[tour.step].file)) {
                demo.finish(false, "cannot write " + tour.steps[tour.step].file)
                return
            }
            tour.next()
        }
    }

    // For the first view's check: the map's extent and size, then where
    // the map puts each point of demo.pointsPath ("name longitude latitude"
    // lines, # for comments), one "point name x y" line each, then the
    // labels the label engine placed, one "label x y width height text"
    // line each (screen pixels), and the box of this window's own text,
    // "host x y width height", drawn in the platform's font and so not
    // part of the map's picture.
    function writeChecks() {
        var e = map.extent
        var box = hostText.mapToItem(null, 0, 0)
        var lines = ["extent " + e.xMin + " " + e.yMin + " " + e.xMax + " " + e.yMax,
                     "size " + map.width + " " + map.height,
                     "host " + box.x + " " + box.y + " " + hostText.width + " " + hostText.height]
        var labels = map.placedLabels()
        for (var k = 0; k < labels.length; ++k) {
            var l = labels[k]
            // A long name stands in rows; the line holds it in one.
            lines.push("label " + l.x + " " + l.y + " " + l.width + " " + l.height + " " +
                       l.text.replace(/\s+/g, " "))
        }
        var given = demo.pointsPath.length > 0 ? demo.readText(demo.pointsPath).split("\n") : []
        for (var i = 0; i < given.length; ++i) {
            var words = given[i].trim().split(/\s+/)
            if (words.length < 3 || words[0].charAt(0) === "#")
                continue
            var p = map.toScreenPoint(pointAt(Number(words[1]), Number(words[2])))
            lines.push("point " + words[0] + " " + p.x + " " + p.y)
        }
        return demo.writeText("first_view.txt", lines.join("\n") + "\n")
    }

    Component.onCompleted: buildLayers()
}
