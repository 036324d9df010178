// A call to the test host from a window test's page, through the bridge's events: the answer comes
// as a header line (the call's id, whether it succeeded) and then the result's JSON or the error text.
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

export function invoke(command, args = {}) {
  const id = crypto.randomUUID();
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    window.dispatchEvent(new CustomEvent("orvane-invoke", { detail: JSON.stringify({ id, command, bytes: false }) + "\n" + JSON.stringify(args) }));
  });
}
