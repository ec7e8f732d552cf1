// The page side of the command bridge: window.__pelto_bridge.invoke(command, args) sends a call
// to the native side and returns a promise of its result. A refusal rejects with its text.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__pelto_bridge")) return;

  // Kept from before the page's own scripts run, so a page cannot intercept other scripts' calls.
  const send = window.fetch.bind(window);
  const handlers = new Map();

  const invoke = (command, args = {}) =>
    send("ipc://localhost/" + encodeURIComponent(command), {
      method: "POST",
      body: JSON.stringify(args),
      cache: "no-store",
    }).then((response) =>
      response.text().then((text) => {
        if (!response.ok) throw text;
        return text === "" ? null : JSON.parse(text);
      })
    );

  const listen = (event, handler) => {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event).add(handler);
    return invoke("event.listen", { event }).then(() => () => {
      const set = handlers.get(event);
      if (set && set.delete(handler)) return invoke("event.unlisten", { event });
    });
  };

  const deliver = (event, payload) => {
    for (const handler of handlers.get(event) || []) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  };

  Object.defineProperty(window, "__pelto_bridge", {
    value: Object.freeze({ invoke, listen, deliver }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
