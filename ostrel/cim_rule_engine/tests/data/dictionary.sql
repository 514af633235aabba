-- A small military symbol dictionary for the tests: the symbol and class
-- tables with a few dozen symbols. Tags are ";"-separated keywords, some
-- with blanks around them or a trailing ";"; some names, identifiers and
-- keywords hold "%" and "_", which searches must take literally. Rows
-- without an identifier are symbol parts, never found by a search.
-- Tests load it into a fresh file; make_expected.py derives the committed
-- search results from it. The assembly area's content is a red fill, which
-- the public API's symbol image tests draw.
CREATE TABLE CLASSES (ID INTEGER PRIMARY KEY, NAME TEXT);
INSERT INTO CLASSES VALUES (1, 'Point Symbol');
INSERT INTO CLASSES VALUES (2, 'Line Symbol');
INSERT INTO CLASSES VALUES (3, 'Polygon Symbol');
INSERT INTO CLASSES VALUES (4, 'Text Symbol');

CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME TEXT, Key TEXT, CATEGORY TEXT, CLASS INTEGER, TAGS TEXT,
                    CONTENT TEXT);
INSERT INTO ITEMS VALUES (1, 'Infantry Friend', 'SFGPUCI----', 'Land Unit', 1, 'Infantry;Friend;Land', '{}');
INSERT INTO ITEMS VALUES (2, 'Infantry Hostile', 'SHGPUCI----', 'Land Unit', 1, 'Infantry;Hostile;Land', '{}');
INSERT INTO ITEMS VALUES (3, 'Armour Friend', 'SFGPUCA----', 'Land Unit', 1, ' Armour ; Friend ;Land;', '{}');
INSERT INTO ITEMS VALUES (4, 'Armour Hostile', 'SHGPUCA----', 'Land Unit', 1, 'ARMOUR;Hostile;Land', '{}');
INSERT INTO ITEMS VALUES (5, 'Mechanized Infantry', 'SFGPUCIZ---', 'Land Unit', 1, 'Infantry;Mechanized;Friend', '{}');
INSERT INTO ITEMS VALUES (6, 'Artillery', 'SFGPUCF----', 'Land Unit', 1, 'Artillery;Fires;Friend', '{}');
INSERT INTO ITEMS VALUES (7, 'Air Defence', 'SFGPUCD----', 'Land Unit', 1, 'Air;Defence', '{}');
INSERT INTO ITEMS VALUES (8, 'Fighter', 'SFAPMFF----', 'Air', 1, 'Air;Fighter;Friend', '{}');
INSERT INTO ITEMS VALUES (9, 'Bomber', 'SHAPMFB----', 'Air', 1, 'Air;Bomber;Hostile', '{}');
INSERT INTO ITEMS VALUES (10, 'Helicopter', 'SFAPMH-----', 'Air', 1, 'Air;Rotary wing;Friend', '{}');
INSERT INTO ITEMS VALUES (11, 'Surface Combatant', 'SFSPCL-----', 'Sea Surface', 1, 'Sea;Combatant;Friend', '{}');
INSERT INTO ITEMS VALUES (12, 'Submarine', 'SHUPS------', 'Subsurface', 1, 'Sea;Submarine;Hostile', '{}');
INSERT INTO ITEMS VALUES (13, 'Boundary', 'GFGPGLB----', 'Control Measure', 2, 'Boundary;Line', '{}');
INSERT INTO ITEMS VALUES (14, 'Phase Line', 'GFGPGLP----', 'Control Measure', 2, 'Phase;Line', '{}');
INSERT INTO ITEMS VALUES (15, 'Axis of Advance', 'GFGPOLAV---', 'Maneuver', 2, 'Axis;Advance;Attack;Line', '{}');
INSERT INTO ITEMS VALUES (16, 'Main Attack', 'GFGPOLAGM--', 'Maneuver', 2, 'Attack;Main;Line', '{}');
INSERT INTO ITEMS VALUES (17, 'Assembly Area', 'GFGPGAA----', 'Control Measure', 3, 'Assembly;Area',
                          '{"type":"CIMPolygonSymbol","symbolLayers":[{"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[255,0,0,255]}}]}');
INSERT INTO ITEMS VALUES (18, 'Engagement Area', 'GFGPGAE----', 'Fires', 3, 'Engagement;Area;Fires', '{}');
INSERT INTO ITEMS VALUES (19, 'Minefield', 'GFMPOFS----', 'Mobility', 3, 'Mine;Obstacle;Area', '{}');
INSERT INTO ITEMS VALUES (20, 'Restricted Zone', 'GFGPGAY----', 'Control Measure', 3, 'Restricted;Zone;Area;', '{}');
INSERT INTO ITEMS VALUES (21, 'Fuel 100% Point', 'GFSPPF%----', 'Sustainment', 1, 'Fuel;100%;Point', '{}');
INSERT INTO ITEMS VALUES (22, 'Fuel 1000 Point', 'GFSPPF0----', 'Sustainment', 1, 'Fuel;1000;Point', '{}');
INSERT INTO ITEMS VALUES (23, 'Supply_Point', 'GFSPPS_----', 'Sustainment', 1, 'Supply;50_50;Point', '{}');
INSERT INTO ITEMS VALUES (24, 'SupplyXPoint', 'GFSPPSX----', 'Sustainment', 1, 'Supply;50X50;Point', '{}');
INSERT INTO ITEMS VALUES (25, 'Medical Point', 'GFSPPM-----', 'Sustainment', 1, '  Medical  ;  Point  ', '{}');
INSERT INTO ITEMS VALUES (26, 'Label Text', 'TXT1', 'Annotation', 4, 'Text;Label', '{}');
INSERT INTO ITEMS VALUES (27, 'Orphan Class', 'ORPH1', 'Other', 9, 'Orphan', '{}');
INSERT INTO ITEMS VALUES (28, 'Untagged', 'UNTAG1', 'Other', 1, '', '{}');
INSERT INTO ITEMS VALUES (29, 'Frame Part', '', 'Land Unit', 1, 'Infantry;Friend;Part', '{}');
INSERT INTO ITEMS VALUES (30, 'Null Key Part', NULL, 'Air', 1, 'Air;Part', '{}');
INSERT INTO ITEMS VALUES (31, 'Quote''s Point', 'QUOTE1', 'Other', 1, 'It''s;Quote', '{}');
INSERT INTO ITEMS VALUES (32, 'Null Tags', 'NULLTAG1', NULL, NULL, NULL, '{}');
