// The page's words in Japanese: en.js's keys, each function taking the same
// values. Format names (GPX, KML, PCX5 …) and the programs' names stay as
// they are; the programs' own messages are never put in these words.
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
const IN_ZONE = '（このカードに書かれたタイムゾーンで読み込み）';
// The core's names of the formats, in Japanese.
const FORMATS = { 'drive log': 'ドライブログ', 'track text': 'トラックテキスト', PCX5: 'PCX5' };
const formatName = (format) => FORMATS[format] ?? format;
// geotag.js's reasons and ways of placing a photo, in Japanese.
const REASONS = [
  [/^in a gap of (\d+) min$/, (m) => `${m[1]} 分の記録の途切れの中`],
  [/^(\d+) min before the first fix$/, (m) => `最初の測位の ${m[1]} 分前`],
  [/^(\d+) min after the last fix$/, (m) => `最後の測位の ${m[1]} 分後`],
  [/^no track that day$/, () => 'その日のトラックがない'],
];
// pmtiles_file.js's errors about a map file, said after its name.
const MAP_FILE_ERRORS = {
  'is not a PMTiles archive': 'は PMTiles アーカイブではありません',
  'holds tiles of a type this page cannot draw': 'には、このページで描けない種類のタイルが入っています',
};
const HOWS = { interpolated: '補間', 'at a fix': '測位点上', 'nearest fix': '最寄りの測位点' };

export default {
  // The page's markup (index.html).
  pageTitle: 'drivelog-tracks: ドライブログ・トラックテキスト・PCX5 を地図に表示し GPX に変換',
  languageLabel: '言語',
  lede: 'カーナビのドライブログ（NYP、DriveLog）、トラックテキスト、PCX5 ファイルを走行ごとに地図に表示し、' +
    'このツール群のプログラムで GPX、KML、GeoJSON、CSV、トラックテキスト、PCX5、DMS リスト、ユニットリストに変換します。' +
    '処理はすべてこのブラウザーの中で行われ、ファイルがこのコンピューターの外に出ることはありません。',
  mapRegion: 'トラックの地図',
  panelRegion: 'ファイルと走行',
  filesHeading: 'ファイル',
  chooseFiles: 'ドライブログ、トラックテキスト、PCX5 ファイルを選択（ファイルやフォルダーをここにドロップしても開けます）',
  chooseFolder: 'またはフォルダーごと選択',
  zoneLegend: 'トラックテキストと PCX5 ファイルの時刻のタイムゾーン',
  zoneJapanHtml: '日本時間（<code>logtrack</code> の出力と同じ）',
  zoneUtc: '協定世界時 (UTC)（多くの受信機の出力と同じ）',
  zoneKind: 'ファイルの種類に従う',
  zoneOther: 'その他の時差',
  zoneOffsetHelp: 'UTC からの時差。+09:00 や -05:30 の形で入力',
  zoneHelpHtml: '変更すると開いているファイルを読み込み直します。選択は保存されます。コマンドラインでは順に ' +
    '<code>gpxtrack --time-zone=+09:00</code>、<code>--time-zone=+00:00</code>、<code>--time-zone</code> なし、' +
    '<code>--time-zone=±HH:MM</code> にあたります。',
  tripsHeading: '走行',
  tripsFrom: '開始日',
  tripsTo: '終了日',
  downloadTripTable: '走行一覧表をダウンロード',
  downloadStops: '停車一覧をダウンロード',
  tripDaysHelp: '走行を始めた日（日本時間）。一覧、地図、走行一覧表とダウンロードには、この期間に始まった走行と停車だけが含まれます。',
  tripListLabel: '日ごとの走行と停車（走行は線の色つき）',
  mapHeading: '地図',
  backgroundLegend: '地図の背景',
  backgroundOutline: '陸と海の輪郭',
  backgroundOutlineHelp: 'このページに含まれる Natural Earth の海岸線です。何も取得しません。',
  backgroundOnline: 'インターネットの OpenStreetMap タイル',
  backgroundOnlineHelp: 'タイルを OpenStreetMap のサーバーから取得します。表示している地域がサーバーに知られます。',
  backgroundFile: '手元の地図ファイル',
  mapFileLabel: 'PMTiles 地図ファイル',
  backgroundFileHelp: 'ラスターまたはベクターの PMTiles アーカイブを、この場で必要な部分だけ読み込みます。どこにも送信しません。' +
    'ページを再読み込みするとファイルは保持されないので、もう一度選択してください（それまでは輪郭を表示します）。',
  choiceRemembered: '選択は保存されます。',
  tripTableHeading: '走行一覧表',
  tripsCaption: '走行',
  earlierTrips: '前の走行',
  laterTrips: '次の走行',
  photosHeading: '写真',
  photosHelp: '写真の撮影時刻から、このドライブ上の撮影場所を求めます。写真はこのコンピューターの中で読み込むだけで、' +
    '写真への書き込みも送信も行いません。',
  photosLabel: '写真',
  photoFolder: 'または写真のフォルダー',
  camerasHelp: 'カメラごとにタイムゾーン（カメラの時計が合わせてあったもの。写真自体にタイムゾーン（OffsetTimeOriginal）があれば' +
    'そちらを使います）と時計のずれ（秒。カメラの時計から正しい時刻を引いた値で、95 秒遅れのカメラなら -95）があります。' +
    'そのカメラの写真の「ずれを求める」を押して地図上の撮影場所を選んでも求められます。時計が次第にずれていくカメラは、' +
    '2 枚以上の写真で求めてください。',
  camerasCaption: 'カメラ',
  cameraColumn: 'カメラ',
  photosColumn: '写真の枚数',
  cameraZone: 'タイムゾーン',
  cameraOffset: '時計のずれ（秒）',
  referencesColumn: '基準の写真',
  driftColumn: '時計の進み遅れ',
  gapLimit: '途切れの許容時間（秒）',
  gapLimitHelp: '区間の外で撮った写真には、この時間内にある最寄りの測位点だけを使います。',
  photosCaption: 'ドライブ上の写真',
  photoColumn: '写真',
  cameraTimeColumn: 'カメラの時刻',
  jst: '日本時間',
  utc: 'UTC',
  placeColumn: '場所',
  clockOffsetColumn: '時計のずれ',
  sidecarsLegend: 'サイドカーファイルの名前',
  sidecarPlain: 'IMG_0001.xmp（多くのプログラム）',
  sidecarFull: 'IMG_0001.JPG.xmp（darktable）',
  downloadSidecars: 'XMP サイドカーをダウンロード',
  downloadPhotoCsv: 'ExifTool 用の CSV をダウンロード',
  photoCsvHelpHtml: 'この CSV を使い、写真のフォルダーで ExifTool を実行すると、場所を書き込んだ写真のコピーができます: ' +
    '<code>exiftool -csv=photos.csv -o tagged/ .</code>（元の写真はそのままです）。',
  allHeading: 'まとめてダウンロード',
  allLegend: '全ファイル分を一つの zip に。含める形式',
  downloadAll: 'まとめてダウンロード',
  resultsHeading: '結果',

  // The files' formats, as the core names them, in words.
  formatName,

  // A file's card (cards.js).
  zoneNotApplied: (words, format) =>
    `上で選んだタイムゾーン（${words}）は${formatName(format)}には使いません。記録の時刻は UTC です。`,
  zoneReadAs: (words) => `時刻を${words}として読み込みました。`,
  zoneReadAsKind: (words, format) =>
    `時刻を${words}として読み込みました（タイムゾーンを選ばないときの${formatName(format)}の扱い）。`,
  zoneReadAgain: (words) => `${words}として読み込み直す`,
  queued: '順番待ち',
  converting: '変換中…',
  readShare: (share, size) => `変換中: ${megabytes(size)} のうち ${Math.floor(share * 100)}% を読み込み…`,
  failedInBrowser: (message) => `ブラウザーでの変換に失敗しました: ${message}`,
  converted: (format, seconds) => `${formatName(format)}、${seconds.toFixed(1)} 秒で変換しました。`,
  stopped: (format, seconds) => `${formatName(format)}、${seconds.toFixed(1)} 秒でエラー停止しました（終了ステータス 1）。` +
    'それまでに変換した分は残してあります。',
  emptyFile: '空のファイルです。読み込むものがありません。',
  noDriveLog: 'ドライブログ、トラックテキスト、PCX5 ファイルのどれでもありません（画像など）。何も読み込めませんでした。',
  cutShort: (fileBytes, neededBytes) => (neededBytes > 0
    ? `途中で切れたドライブログです（${neededBytes} バイト中 ${fileBytes} バイト）。そこまでに変換した分は残してあります。`
    : `途中で切れたドライブログです（${fileBytes} バイト）。末尾にある NYP ファイルのブロック一覧がありません。`),
  programMessages: 'プログラムのメッセージ',
  messagesOf: (name) => `${name} のメッセージ`,
  moreLines: (more) => `… ほか ${more} 行`,
  downloadMessages: 'メッセージをすべてダウンロード',
  alreadyOpen: (name, open) => (name === open ? `${name} はすでに開いています。同じファイルなので開き直しません。`
    : `${name} は ${open} としてすでに開いています。内容が同じなので開き直しません。`),
  unreadable: (message) => `ドロップされたこのファイルは読み込めませんでした（${message}）。上のファイル選択から選んでください。`,
  mapFailed: (message) => `このファイルを地図に描けませんでした: ${message}`,
  tripTableFailed: (message) => `ブラウザーでの走行一覧表の作成に失敗しました: ${message}`,
  remove: '閉じる',
  removeFile: (name) => `${name} を閉じる`,
  waypoint: 'ウェイポイント',
  route: 'ルート',
  routePoints: (count) => `${count} 点`,
  waypointsCaption: '地図上のウェイポイントとルート',
  kindColumn: '種類',
  nameColumn: '名前',
  whereColumn: '位置',
  tracksCaption: '地図上のトラック',
  trackColumn: 'トラック',
  descriptionColumn: '説明',
  pointsColumn: '点数',
  segmentsColumn: '区間数',
  firstPointColumn: '最初の点',
  lastPointColumn: '最後の点',

  // A card's downloads (downloads.js, download_table.js).
  // A format's Latin name is set off by a space ("GPX をダウンロード"); Japanese words are not.
  download: (label) => `${label}${/^[\x20-\x7e]+$/.test(label) ? ' ' : ''}をダウンロード`,
  trackTextLabel: 'トラックテキスト',
  dmsLabel: 'DMS リスト',
  unitLabel: 'ユニットリスト',
  notAvailable: (program, status, said) => `作成できません: ${program} が停止しました（終了ステータス ${status}）: ${said}`,
  saved: (name, time) => `${name} を保存しました。${time}`,
  writtenSoFar: (step, bytes) => `変換中（${formatName(step)}）: これまでに ${(bytes / 1e6).toFixed(1)} MB を出力…`,
  noDownloads: 'ダウンロードはありません。このファイルからは点を一つも読み込めませんでした。',
  timeUtc: '時刻は UTC。',
  timeUtcInZone: `時刻は UTC${IN_ZONE}。`,
  timeKml: (inZone) => `時刻は UTC: 各区間の時間帯と各ウェイポイントの時刻${inZone ? IN_ZONE : ''}。`,
  timeGeojson: (inZone) => `時刻は UTC: 各トラックの開始と終了、coordinateProperties.times に各点の時刻${inZone ? IN_ZONE : ''}。`,
  timeCsv: (inZone) => `時刻は UTC と日本時間 (UTC+9) の列がそれぞれあります${inZone ? IN_ZONE : ''}。`,
  timeLogtrack: '時刻は日本時間 (UTC+9)。logtrack の出力と同じです。',
  timeAfterJst: (program) => `時刻は日本時間の 9 時間後 (UTC+18)。${program} はトラックテキストを UTC として読むためです。`,
  timeAfterText: '時刻はトラックテキストの 9 時間後（受信機の UTC のテキストなら UTC+9）。',
  timeNone: '時刻なし。最初の 750 点まで。',

  // "Download all" (archive.js).
  archiveTrackText: 'トラックテキスト（ドライブログ）',
  archivePcx5: 'PCX5（ドライブログとトラックテキスト）',
  archiveDms: 'DMS リスト（ドライブログとトラックテキスト）',
  archiveUnits: 'ユニットリスト（ドライブログとトラックテキスト）',
  archiveSaved: (count) => `drivelog-tracks.zip を保存しました: ${count} ファイル。`,
  archiveFailed: (message) => `ブラウザーでの zip の作成に失敗しました: ${message}`,

  // The opening's progress (progress.js).
  opening: (done, total) => `${total} ファイル中 ${done} ファイルを開いています`,
  opened: (total) => `${total} ファイルを開きました。`,

  // The zone's choice (zone_choice.js).
  japanTime: '日本時間',
  japanTimeWith: (zone) => `日本時間 (${zone})`,
  notAZone: 'タイムゾーンではありません。+09:00 や -05:30 の形で入力してください',
  kindDetail: (zones) => `（${zones.join('、')}）`,
  kindZone: (format, words) => `${formatName(format)}は${words}`,

  // The trip list and the chosen trip (trip_list.js).
  noTrips: 'まだ走行がありません。ドライブログ、トラックテキスト、PCX5 ファイルを開くと、ここに走行が並びます。',
  noTripsInDates: '選んだ期間に始まる走行はありません。',
  withoutTimes: '時刻なし',
  showAllTrips: 'すべての走行を表示',
  downloadsOf: (name) => `${name} のダウンロード`,
  trip: (name) => `走行 ${name}`,
  km: 'km',
  kmh: 'km/h',
  fileFigure: 'ファイル',
  startFigure: '開始',
  endFigure: '終了',
  distanceFigure: '距離',
  durationFigure: '所要時間',
  drivingFigure: '走行時間',
  averageFigure: '平均速度',
  topFigure: '最高速度',
  pointsFigure: '点数',
  pointsInSegments: (points, segments) => `${points} 点（${segments} 区間）`,

  // 日誌：走行の間の停車と、月ごとの合計（diary.js）。
  stopLine: (arrival, departure, length) => `停車 ${arrival}～${departure}（${length}）`,
  stopLineInZone: (arrival, departure, zone, length) => `停車 ${arrival}～${departure} ${zone}（${length}）`,
  stopMinutes: (minutes) => `${minutes}分`,
  stopHours: (hours, minutes) => `${hours}時間${minutes}分`,
  monthHeading: (year, month) => `${year}年${month}月`,
  tripsFigure: '走行回数',
  stopsFigure: '停車回数',
  stopsFailed: (message) => `ブラウザーでの停車の検出に失敗しました: ${message}`,
  stopsNotRun: (status) => `gpxtrack --stops はこれらのファイルに何も出力しませんでした（終了ステータス ${status}）。`,

  // The trip table (trips.js).
  startJstColumn: '開始（日本時間）',
  endJstColumn: '終了（日本時間）',
  startUtcColumn: '開始（UTC）',
  endUtcColumn: '終了（UTC）',
  distanceColumn: '距離（km）',
  averageColumn: '平均速度（km/h）',
  topColumn: '最高速度（km/h）',
  showTrip: (name, start) => `${name}（${start}）を地図に表示`,
  tripsShown: (first, last, total) => `全 ${total} 件中 ${first}～${last} 件目の走行`,
  tripCount: (count) => `${count} 走行`,
  total: '合計',

  // The map (map.js, background.js).
  noSpeed: '速度なし',
  chooseMapFile: '地図ファイルを選択してください。それまでは輪郭を表示します。',
  openingMapFile: (name) => `${name} を開いています…`,
  mapFileOpened: (name, kind, minZoom, maxZoom) =>
    `${name}: ${kind}、ズーム ${minZoom}～${maxZoom}。このコンピューターから読み込んでいます（何も送信しません）。`,
  vectorTiles: 'ベクタータイル',
  rasterTiles: (type) => `ラスタータイル（${type}）`,
  mapFileFailed: (name, message) => `${name} ${MAP_FILE_ERRORS[message] ?? message}。輪郭を表示します。`,
  mapFileLost: 'ページを再読み込みすると、選んだファイルは保持されません。地図ファイルをもう一度選択してください。' +
    'それまでは輪郭を表示します。',

  // The photos (photos.js; the reasons are geotag.js's).
  noDateTime: 'DateTimeOriginal がありません',
  photoUnreadable: (message) => `読み込めませんでした（${message}）`,
  timeNoDate: '時刻が日付になっていません',
  noDriveOpen: 'ドライブが開かれていない',
  photosPlaced: (tagged, total, inside, nearest, atStops) =>
    `${total} 枚中 ${tagged} 枚の写真の場所をドライブ上に求めました（区間内 ${inside} 枚、最寄りの測位点 ${nearest} 枚` +
    `${atStops > 0 ? `、停車地点 ${atStops} 枚` : ''}）。`,
  placedAtStop: (arrival, length) => `停車中 ${arrival}（${length}）`,
  photosNotPlaced: (reasons) => `場所なし: ${reasons.join('、')}。`,
  notPlaced_noDrive: (count) => `ドライブが開かれていないため ${count} 枚`,
  notPlaced_gap: (count) => `許容時間より長い記録の途切れの中 ${count} 枚`,
  notPlaced_before: (count) => `その日の最初の測位より前 ${count} 枚`,
  notPlaced_after: (count) => `その日の最後の測位より後 ${count} 枚`,
  notPlaced_noTrack: (count) => `トラックのない日 ${count} 枚`,
  notPlaced_noDate: (count) => `時刻が日付になっていない ${count} 枚`,
  notPlaced_notRead: (count) => `読み込めない ${count} 枚`,
  openDrivesFirst: '先にドライブのファイルを開いてください（「ファイル」から）。写真の場所はそのドライブ上に求めます。',
  unknownCamera: '不明なカメラ',
  cameraName: (name, serial) => (serial ? `${name}（製造番号 ${serial}）` : name),
  cameraZoneOf: (camera) => `${camera} のタイムゾーン`,
  cameraOffsetOf: (camera) => `${camera} の時計のずれ（秒）`,
  referenceText: (name, offset, start) => `${name}: ずれ ${offset} 秒（${start} 日本時間）`,
  forgetReference: '取り消す',
  forgetReferenceOf: (name) => `基準の写真 ${name} を取り消す`,
  driftPerDay: (offset) => `1 日あたり ${offset} 秒`,
  notRead: (error) => `読み込めません: ${error}。`,
  notTagged: (reason) => {
    const known = REASONS.find(([pattern]) => pattern.test(reason));
    return `場所なし: ${known ? known[1](reason.match(known[0])) : reason}`;
  },
  placeHow: (how) => HOWS[how] ?? how,
  showPhoto: '地図で見る',
  showPhotoOf: (name) => `${name} を地図で見る`,
  photoOnDrive: (name, time, how) => `${name}、日本時間 ${time}（${how}）`,
  findOffset: 'ずれを求める',
  findOffsetOf: (name, camera) => `${name} の撮影場所から ${camera} の時計のずれを求める`,
  clickPlace: (name) => `${name} を撮影した場所を地図上でクリックしてください（または地図をそこへ動かして Enter キー）。`,
  noTrackPoints: 'ずれを求めるためのトラックの点がありません。',
  photoNoDate: (name) => `${name} の時刻が日付になっていません。`,
  offsetFound: (offset, name, camera) =>
    `${camera} の時計のずれは ${offset} 秒です（${name} の場所に最も近いトラックの点から）。動いたのはこのカメラの写真だけです。`,
  driftFound: (camera, count, offset) =>
    `${camera} の時計は 1 日あたり ${offset} 秒ずれていきます（基準の写真 ${count} 枚から）。動いたのはこのカメラの写真だけです。`,

  // 地図の線と印の名前（スクリーンリーダー向け、map.js）。
  mapLine: (name) => `${name} の線`,
  mapStart: (name) => `${name} の出発点`,
  mapEnd: (name) => `${name} の到着点`,
  mapSegmentStart: (name) => `${name} の区間の始まり`,
  mapWaypoint: (name) => `ウェイポイント ${name}`,
  mapRoute: (name) => `ルート ${name}`,
  mapPhoto: (name) => `写真 ${name}`,
  mapStop: (day, line) => `${day} の${line}`,

  // 走行の一覧と走行一覧表の並べ方（trip_list.js、trips.js）。
  sortBy: '並べ替え',
  sortStart: '出発順',
  sortDistance: '距離の長い順',
  sortDuration: '所要時間の長い順',
  filesOrder: 'ファイルの順',
  ascending: (title) => `${title}（昇順）`,
  descending: (title) => `${title}（降順）`,
  // The chosen trip's speed chart (speed_chart.js).
  speedChartHeading: '時刻ごとの速度',
  speedChartLabel: (name) => `${name}の時刻ごとの速度。左右の矢印キーで 1 点ずつ進み、地図にその地点を示します`,
  speedChartSummary: (from, to, words, top, average) => `${from}〜${to}（${words}）。最高速度 ${top}、平均速度 ` +
    `${average}（この移動の数値）。区間の切れ目と記録の途切れで線は切れ、5 分以上の停止は網掛けで示します。`,
  speedChartPoint: (time, words, speed) => `${time}（${words}）：${speed}`,
  speedChartTime: (words) => `時刻（${words}）`,
  speedChartSpeed: '速度 (km/h)',
  speedChartThinned: (kept, points) => `長いファイルのため、全 ${points} 点のうち地図に残した ${kept} 点で描いています` +
    '（地図は 2 点おき、4 点おき…に点を残します）。',
  speedChartNoTimes: 'この移動の点には時刻がないため、時刻ごとの速度は描けません。',
  speedChartPhotos: (count) => `写真 ${count} 枚の撮影時刻を、時刻の軸に目盛りで示しています。`,
  mapChartPoint: '速度グラフの地点',
};
