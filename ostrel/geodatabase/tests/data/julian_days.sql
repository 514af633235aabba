-- Day numbers of the date literals the prepare tests use, from SQLite's own
-- julianday(). Regenerate with:
--   sqlite3 :memory: < julian_days.sql > julian_days.csv
.mode csv
.headers on
select '2014-01-01' as date_text, printf('%.10f', julianday('2014-01-01')) as julian_day
union all select '2000-02-29', printf('%.10f', julianday('2000-02-29'))
union all select '1970-01-01', printf('%.10f', julianday('1970-01-01'))
union all select '1899-12-30', printf('%.10f', julianday('1899-12-30'))
union all select '2021-06-30 12:34:56', printf('%.10f', julianday('2021-06-30 12:34:56'));
