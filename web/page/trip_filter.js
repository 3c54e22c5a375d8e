// The days chosen under "Trips" ("From", "to"): the trips that start on them,
// in Japan Standard Time, are the ones the list, the map, the table and the
// table's download hold, and so are the stops that begin on them.
export function dayChosen(day) {
  const from = document.getElementById('trips-from').value;
  const to = document.getElementById('trips-to').value;
  return (!from || day >= from) && (!to || day <= to);
}

export const inDates = (row) => dayChosen(row.values.start_jst.substring(0, 10));
