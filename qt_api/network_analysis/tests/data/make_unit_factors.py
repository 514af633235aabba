"""Writes unit_factors.csv: the minutes, miles and kilometres per unit of
each network unit a route's totals are rescaled from, from the unit
definitions alone (1 mile = 1609.344 m, 1 foot = 0.3048 m,
1 nautical mile = 1852 m)."""
import sys

METERS = {"wexoTNUFeet": 0.3048, "wexoTNUMiles": 1609.344, "wexoTNUMeters": 1.0,
          "wexoTNUKilometers": 1000.0, "wexoTNUNauticalMiles": 1852.0}
MINUTES = {"wexoTNUMinutes": 1.0, "wexoTNUHours": 60.0}

out = sys.stdout
out.write("unit,minutes_per_unit,miles_per_unit,kilometers_per_unit\n")
for name, minutes in MINUTES.items():
    out.write(f"{name},{minutes!r},,\n")
for name, meters in METERS.items():
    out.write(f"{name},,{meters / 1609.344!r},{meters / 1000.0!r}\n")
