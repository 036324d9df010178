// The page of the file chooser's test: a file input whose label fills the window, so that a click
// anywhere opens the system's chooser, as the page's "Import snapshot" does. Before each choice it
// asks for a picture (the test clicks instead), and it reports the names of the files of each choice.
import { invoke } from "/shared/host-call.js";

// The files of each choice in turn, until the test has made them all.
const CHOICES = 2;
const chosen = [];
const input = document.getElementById("file");
const ready = () => invoke("test_shot", { name: `choice-${chosen.length + 1}` });
input.addEventListener("change", () => {
  chosen.push([...input.files].map((file) => file.name));
  input.value = "";
  void (chosen.length < CHOICES ? ready() : invoke("test_report", { failures: [], chosen }));
});
void ready();
