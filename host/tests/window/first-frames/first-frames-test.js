// Paints nothing of its own until its first picture is taken, so that the picture shows what the
// window shows under the page; then a block of its own, which the second picture must show.
import { invoke } from "/shared/host-call.js";

const nextFrame = () => new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));

await invoke("test_shot", { name: "held" });
const block = document.createElement("div");
block.style.height = "50vh";
block.style.background = "#e5e7dd";
document.body.append(block);
await nextFrame();
await invoke("test_shot", { name: "painted" });
await invoke("test_report", { failures: [] });
