// Asks the native side to open a new-tab or modified-click link to another origin with the
// system's default handler. Whether the page may ask is decided natively, never here.
(() => {
  const OPENABLE_PROTOCOLS = ["http:", "https:", "mailto:", "tel:"];

  const isAnchor = (node) => typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A";

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;

    // The composed path reaches into shadow trees, where closest() would stop at the shadow root.
    const anchor = event.composedPath().find(isAnchor);
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === "_blank" || event.ctrlKey || event.shiftKey)) return;

    const url = new URL(anchor.href);
    // Opaque origins ("null", as for mail and telephone links) never equal another origin.
    if (url.origin !== "null" && url.origin === window.location.origin) return;
    if (!OPENABLE_PROTOCOLS.includes(url.protocol)) return;

    event.preventDefault();
    window.__pelto_bridge.invoke("opener.open_url", { url: url.href });
  });
})();
