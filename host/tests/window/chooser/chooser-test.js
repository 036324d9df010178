// The page of the file chooser's test: a file input whose label fills the window, so that a click
// anywhere opens the system's chooser, as the page's "Import snapshot" does. Before each choice it
// asks for a picture (the test clicks instead), and it reports the names of the files of each choice.
const pending = new Map();
window.addEventListener("orvane-answer", (event) => {
  const end = event.detail.indexOf("\n");
  const { id, ok } = JSON.parse(event.detail.slice(0, end));
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  const text = event.detail.slice(end + 1);
  if (ok) call.resolve(JSON.parse(text));
  else call.reject(text);
});

function invoke(command, args = {}) {
  const id = crypto.randomUUID();
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    window.dispatchEvent(new CustomEvent("orvane-invoke", { detail: JSON.stringify({ id, command, bytes: false }) + "\n" + JSON.stringify(args) }));
  });
}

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
