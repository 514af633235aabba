-- The parcels related to owners 1, 3, 4 and 6 through the many-to-many
-- class Shares, joined by hand over the keys: owner|parcel|parcel name.
select o.OBJECTID || '|' || d.OBJECTID || '|' || d.NAME
from Owners o
join Shares r on r.OriginKey = o.GlobalID
join Parcels d on d.GlobalID = r.DestinationKey
where o.OBJECTID in (1, 3, 4, 6)
order by 1
