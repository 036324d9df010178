import { clsx, type ClassValue } from "clsx";

/**
 * Utility classes that set the same property; within one variant (such as "hover:") only the last of a
 * group is kept. Order matters where patterns overlap: text sizes and alignments before text colours.
 */
const UTILITY_GROUPS: ReadonlyArray<readonly [group: string, pattern: RegExp]> = [
  ["display", /^(block|inline-block|inline|flex|inline-flex|grid|inline-grid|contents|hidden|table)$/],
  ["position", /^(static|fixed|absolute|relative|sticky)$/],
  ["max-w", /^max-w-/],
  ["min-w", /^min-w-/],
  ["w", /^w-/],
  ["max-h", /^max-h-/],
  ["min-h", /^min-h-/],
  ["h", /^h-/],
  ["p", /^p-/],
  ["px", /^px-/],
  ["py", /^py-/],
  ["pt", /^pt-/],
  ["pr", /^pr-/],
  ["pb", /^pb-/],
  ["pl", /^pl-/],
  ["m", /^-?m-/],
  ["mx", /^-?mx-/],
  ["my", /^-?my-/],
  ["mt", /^-?mt-/],
  ["mr", /^-?mr-/],
  ["mb", /^-?mb-/],
  ["ml", /^-?ml-/],
  ["gap", /^gap-/],
  ["z", /^-?z-/],
  ["opacity", /^opacity-/],
  ["overflow", /^overflow-(auto|hidden|clip|visible|scroll)$/],
  ["rounded", /^rounded(-(none|sm|md|lg|xl|2xl|3xl|full))?$/],
  ["shadow", /^shadow(-(sm|md|lg|xl|2xl|inner|none))?$/],
  ["font-size", /^text-(xs|sm|base|lg|xl|[2-9]xl)$/],
  ["text-align", /^text-(left|center|right|justify|start|end)$/],
  ["text-color", /^text-/],
  ["font-weight", /^font-(thin|extralight|light|normal|medium|semibold|bold|extrabold|black)$/],
  ["bg", /^bg-/],
];

function conflictKey(className: string): string | undefined {
  const variantEnd = className.lastIndexOf(":") + 1;
  const utility = className.slice(variantEnd).replace(/^!/, "");
  const group = UTILITY_GROUPS.find(([, pattern]) => pattern.test(utility))?.[0];
  return group === undefined ? undefined : `${className.slice(0, variantEnd)}${group}`;
}

/** Joins class names; of two utility classes of the same kind only the last remains. */
export function cn(...inputs: ClassValue[]): string {
  const classes = clsx(inputs).split(" ").filter(Boolean);
  const lastOfGroup = new Map<string, number>();
  classes.forEach((className, index) => {
    const key = conflictKey(className);
    if (key !== undefined) lastOfGroup.set(key, index);
  });
  return classes
    .filter((className, index) => {
      const key = conflictKey(className);
      return key === undefined || lastOfGroup.get(key) === index;
    })
    .join(" ");
}
