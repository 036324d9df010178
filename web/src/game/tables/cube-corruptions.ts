// The game's cube corruptions, in the order of the game's row ids. `key` is the roll value that a corrupted
// item keeps in its stat "corrupted". Row ids and rolled amounts are carried only where the page has them.

interface CubeCorruptionStat {
  /** The property code of what the corruption adds. */
  readonly stat: string;
  readonly min?: number;
  readonly max?: number;
}

export interface CubeCorruption {
  readonly id?: number;
  readonly kind: "item.corruption";
  readonly key: number;
  readonly stats: readonly CubeCorruptionStat[];
}

type CorruptionRow = Omit<CubeCorruption, "kind">;

const ROWS: readonly CorruptionRow[] = [
  {
    id: 345,
    key: 78,
    stats: [
      { stat: "map-mon-deadlystrike", min: 4, max: 8 },
      { stat: "map-glob-density", min: 30, max: 40 },
    ],
  },
  { id: 346, key: 79, stats: [{ stat: "map-mon-nofreeze-hp%" }, { stat: "map-glob-density" }] },
  { id: 347, key: 80, stats: [{ stat: "map-play-swing-cast" }, { stat: "map-glob-density" }] },
  { id: 348, key: 81, stats: [{ stat: "map-play-damageresist" }, { stat: "map-glob-density" }] },
  { id: 349, key: 82, stats: [{ stat: "map-play-speed-all" }, { stat: "map-glob-monsterrarity" }] },
  { id: 350, key: 83, stats: [{ stat: "map-play-mag-gold%" }, { stat: "map-glob-monsterrarity" }] },
  { id: 351, key: 84, stats: [{ stat: "map-glob-density" }] },
  { id: 352, key: 85, stats: [{ stat: "map-glob-arealevel" }, { stat: "map-glob-density" }] },
  { id: 353, key: 86, stats: [{ stat: "map-glob-monsterrarity" }] },
  { id: 354, key: 87, stats: [{ stat: "map-play-res-all-max" }, { stat: "map-glob-density" }] },
  { id: 355, key: 88, stats: [{ stat: "map-mon-dropjewelry" }] },
  { id: 421, key: 32, stats: [{ stat: "sock", min: 1, max: 6 }] },
  { id: 459, key: 2, stats: [{ stat: "dmg%", min: 40, max: 80 }] },
  { id: 460, key: 3, stats: [{ stat: "att" }] },
  { id: 461, key: 4, stats: [{ stat: "heal-hit" }] },
  { id: 462, key: 5, stats: [{ stat: "att-demon" }, { stat: "dmg-demon" }] },
  { id: 463, key: 6, stats: [{ stat: "ease", min: -25, max: -50 }] },
  { id: 464, key: 7, stats: [{ stat: "mag%" }] },
  { id: 465, key: 8, stats: [{ stat: "heal-kill" }] },
  { id: 466, key: 9, stats: [{ stat: "mana-kill" }] },
  { key: 10, stats: [{ stat: "mana" }] },
  { key: 12, stats: [{ stat: "pierce-fire" }] },
  { key: 13, stats: [{ stat: "pierce-ltng" }] },
  { key: 14, stats: [{ stat: "pierce-cold" }] },
  { key: 15, stats: [{ stat: "pierce-pois" }] },
  { key: 16, stats: [{ stat: "cast2" }] },
  { key: 17, stats: [{ stat: "lifesteal" }, { stat: "dmg%" }] },
  { key: 18, stats: [{ stat: "att" }] },
  { key: 19, stats: [{ stat: "deadly" }] },
  { key: 20, stats: [{ stat: "swing1" }] },
  { key: 21, stats: [{ stat: "crush" }] },
  { key: 22, stats: [{ stat: "swing1" }, { stat: "dmg%" }] },
  { key: 23, stats: [{ stat: "swing1" }, { stat: "crush" }] },
  { key: 24, stats: [{ stat: "ignore-ac" }, { stat: "dmg%" }] },
  { key: 25, stats: [{ stat: "deadly" }, { stat: "dmg%" }] },
  { key: 26, stats: [{ stat: "att" }, { stat: "dmg%" }] },
  { key: 27, stats: [{ stat: "allskills" }] },
  { key: 28, stats: [{ stat: "extra-fire" }, { stat: "cast2" }] },
  { key: 29, stats: [{ stat: "extra-cold" }, { stat: "cast2" }] },
  { key: 30, stats: [{ stat: "extra-ltng" }, { stat: "cast2" }] },
  { key: 31, stats: [{ stat: "extra-pois" }, { stat: "cast2" }] },
  { key: 33, stats: [{ stat: "ac%" }] },
  { key: 34, stats: [{ stat: "regen" }] },
  { key: 35, stats: [{ stat: "balance1" }] },
  { key: 36, stats: [{ stat: "res-fire" }] },
  { key: 37, stats: [{ stat: "res-cold" }] },
  { key: 38, stats: [{ stat: "res-ltng" }] },
  { key: 39, stats: [{ stat: "res-pois" }] },
  { key: 40, stats: [{ stat: "regen-mana" }] },
  { key: 41, stats: [{ stat: "thorns/lvl" }] },
  { key: 42, stats: [{ stat: "cast1" }] },
  { key: 43, stats: [{ stat: "hp%" }] },
  { key: 44, stats: [{ stat: "move1" }] },
  { key: 45, stats: [{ stat: "nofreeze" }] },
  { key: 46, stats: [{ stat: "red-dmg" }] },
  { key: 47, stats: [{ stat: "red-mag" }] },
  { key: 48, stats: [{ stat: "indestruct" }, { stat: "ac%" }] },
  { key: 49, stats: [{ stat: "curse-res" }] },
  { key: 50, stats: [{ stat: "allskills" }] },
  {
    id: 530,
    key: 51,
    stats: [
      { stat: "res-all", min: 5, max: 10 },
      { stat: "dye", min: 10, max: 10 },
    ],
  },
  { key: 52, stats: [{ stat: "red-dmg%" }] },
  { key: 53, stats: [{ stat: "res-fire-max" }, { stat: "res-fire" }] },
  { key: 54, stats: [{ stat: "res-cold-max" }, { stat: "res-cold" }] },
  { key: 55, stats: [{ stat: "res-ltng-max" }, { stat: "res-ltng" }] },
  { key: 56, stats: [{ stat: "res-pois-max" }, { stat: "res-pois" }] },
  { key: 57, stats: [{ stat: "lifesteal" }] },
  { key: 58, stats: [{ stat: "manasteal" }] },
  { key: 59, stats: [{ stat: "att" }, { stat: "light" }] },
  { key: 60, stats: [{ stat: "gold%" }] },
  { key: 61, stats: [{ stat: "hp" }] },
  { key: 62, stats: [{ stat: "curse-effectiveness" }] },
  { key: 63, stats: [{ stat: "pierce" }] },
  { key: 64, stats: [{ stat: "block2" }] },
  { key: 65, stats: [{ stat: "all-stats" }] },
  { key: 66, stats: [{ stat: "reduce-ac" }] },
  { key: 67, stats: [{ stat: "block" }] },
  { key: 68, stats: [{ stat: "str" }] },
  { key: 69, stats: [{ stat: "dex" }] },
  { key: 70, stats: [{ stat: "vit" }] },
  { key: 71, stats: [{ stat: "enr" }] },
  { key: 72, stats: [{ stat: "res-all-max" }] },
  { key: 74, stats: [{ stat: "dmg-min" }] },
  { key: 75, stats: [{ stat: "dmg-max" }] },
  { key: 76, stats: [{ stat: "ignore-ac" }] },
  { key: 77, stats: [{ stat: "att-undead" }, { stat: "dmg-undead" }] },
  { key: 89, stats: [{ stat: "addxp" }, { stat: "dye" }] },
  { key: 90, stats: [{ stat: "vit" }, { stat: "enr" }] },
  { id: 552, key: 91, stats: [{ stat: "dmg-ac", min: -40, max: -60 }] },
  {
    id: 748,
    key: 73,
    stats: [
      { stat: "block", min: 10, max: 20 },
      { stat: "block1", min: 10, max: 10 },
    ],
  },
];

export const cubeCorruptions: readonly CubeCorruption[] = Object.freeze(ROWS.map((row) => Object.freeze({ ...row, kind: "item.corruption" as const })));
