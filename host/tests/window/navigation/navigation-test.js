// Tries to take the window from the application's page to a loopback page that the test serves: by
// script, by a posted form and by a new window. None may load; the page's own links and its own
// page still do. The report comes from the page loaded again, so that it is the application's page
// that speaks; what the loopback server received, the test checks itself.
import { invoke } from "/shared/host-call.js";

// A refused navigation leaves no trace in the page: this long is given to one that is not refused
// to take the page away (a loopback page replaces it in a few milliseconds).
const SETTLE_MS = 1500;
const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
const AGAIN = "again";
const OWN_PAGE = "orvane://localhost/orvane.html";

async function attempt() {
  const failures = [];
  const foreign = await invoke("test_foreign_page");
  if (typeof foreign !== "string") return [`no foreign page: ${JSON.stringify(foreign)}`];

  location.assign(`${foreign}?by=script`);
  await settle();

  const form = document.createElement("form");
  form.method = "post";
  form.action = `${foreign}?by=form`;
  const field = document.createElement("input");
  field.name = "field";
  field.value = "posted";
  form.append(field);
  document.body.append(form);
  form.submit();
  await settle();

  const opened = window.open(`${foreign}?by=window`);
  if (opened !== null) failures.push("a new window was opened");
  await settle();

  if (location.href !== OWN_PAGE) failures.push(`the page moved to ${location.href}`);
  await new Promise((resolve) => {
    window.addEventListener("hashchange", resolve, { once: true });
    setTimeout(resolve, SETTLE_MS);
    document.getElementById("jump").click();
  });
  if (location.href !== `${OWN_PAGE}#target`) failures.push(`the page's own link led to ${location.href}`);
  return failures;
}

if (new URLSearchParams(location.search).has(AGAIN)) {
  const failures = JSON.parse(new URLSearchParams(location.search).get(AGAIN));
  if (location.href.split("?")[0] !== OWN_PAGE) failures.push(`reloaded as ${location.href}`);
  invoke("test_report", { failures });
} else {
  attempt()
    .catch((error) => [`crashed: ${error}`])
    .then((failures) => location.assign(`/orvane.html?${new URLSearchParams({ [AGAIN]: JSON.stringify(failures) })}`));
}
