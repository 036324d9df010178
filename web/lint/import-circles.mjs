// Import circles between the page's files (npm run check:cycles), found by madge. Its command counts
// as a warning every import it cannot follow, the page's `?raw` JSON texts among them, which import
// nothing; here those are passed over, and any other import it cannot follow fails the check, since
// a circle through it would go unseen.
import { fileURLToPath } from "node:url";
import madge from "madge";

const SOURCES = fileURLToPath(new URL("../src", import.meta.url));
const TS_CONFIG = fileURLToPath(new URL("resolve.tsconfig.json", import.meta.url));
/** Vite's suffix of an import that takes a file as its text. */
const TEXT_IMPORT = "?raw";

const result = await madge(SOURCES, { fileExtensions: ["ts", "tsx"], tsConfig: TS_CONFIG });
const circles = result.circular();
const unfollowed = result.warnings().skipped.filter((file) => !file.endsWith(TEXT_IMPORT));
for (const circle of circles) console.error(`import circle: ${circle.join(" → ")}`);
for (const file of unfollowed) console.error(`import not followed: ${file}`);
if (circles.length > 0 || unfollowed.length > 0) process.exit(1);
console.log(`no import circle among ${Object.keys(result.obj()).length} files`);
