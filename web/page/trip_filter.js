// The days chosen under "Trips" ("From", "to"): the trips that start on them,
// in Japan Standard Time, are the ones the list, the map, the table and the
// table's download hold.
export function inDates(row) {
  const from = document.getElementById('trips-from').value;
  const to = document.getElementById('trips-to').value;
  const day = row.values.start_jst.substring(0, 10);
  return (!from || day >= from) && (!to || day <= to);
}
