// What the link tests watch on a fixture page. Loaded by the page itself, after the program's own
// page scripts, so the program behaves exactly as it does on the real site.
(() => {
  // keepalive: a click may navigate the page away right after it reports. A report that fails
  // must not pass for a rejection of the program's own calls.
  const report = (kind, data = {}) =>
    fetch("/report", { method: "POST", keepalive: true, body: JSON.stringify({ kind, ...data }) })
      .catch(() => {});

  const describe = (value) => {
    if (value === null || value === undefined) return null;
    if (value instanceof Element) return value.id || value.localName;
    return String(value);
  };

  // The program's scripts log to the console at click time; the console is not shown to users,
  // so the tests read it here. Replacing console.log changes nothing the program does.
  let lines = [];
  const log = console.log.bind(console);
  console.log = (...args) => {
    lines.push(args.map(describe));
    log(...args);
  };

  // Added after the program's own window listener, so it sees the click as both scripts left it.
  window.addEventListener("click", (event) => {
    report("links-click", { lines, defaultPrevented: event.defaultPrevented, page: location.href });
    lines = [];
  });

  // A refused call that nobody handles surfaces here, as it would in the console.
  window.addEventListener("unhandledrejection", (event) => {
    report("links-rejection", { reason: String(event.reason), page: location.href });
  });

  // Centres of every element with an id, in window coordinates, including those inside open
  // shadow trees and same-origin frames.
  const centres = (root, dx, dy, prefix, out) => {
    for (const element of root.querySelectorAll("*")) {
      const box = element.getBoundingClientRect();
      if (element.id) {
        out[prefix + element.id] = { x: dx + box.left + box.width / 2, y: dy + box.top + box.height / 2 };
      }
      if (element.shadowRoot) centres(element.shadowRoot, dx, dy, prefix, out);
      if (element.localName === "iframe" && element.contentDocument) {
        centres(element.contentDocument, dx + box.left + element.clientLeft, dy + box.top + element.clientTop,
                prefix + element.id + "/", out);
      }
    }
    return out;
  };

  window.linksReady = () => {
    report("links-ready", { page: location.href, scale: devicePixelRatio, at: centres(document, 0, 0, "", {}) });
  };

  // Another origin on the same fixture server.
  window.otherSite = "http://localhost:" + location.port;
})();
