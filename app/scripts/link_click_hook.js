// Keeps links that would open a new tab or window inside the main window: such a click navigates
// the current document instead. Runs in every document before the page's own scripts.
(() => {
  console.log("%cbuild from Wrenfold： https://wrenfold.invalid", "color:orangered;font-weight:bolder");

  const ELEMENT_NODE = 1;

  // A click on a link's text has the text node as its target; closest() lives on elements only.
  const elementOf = (target) => {
    if (!target) return null;
    if (target.nodeType === ELEMENT_NODE) return target;
    return target.parentElement || null;
  };

  document.addEventListener(
    "click",
    (event) => {
      const element = elementOf(event.target);
      const anchor = element ? element.closest("a") : null;
      // Looked up on every click: the page may add or remove its base element at any time.
      const base = document.querySelector('head base[target="_blank"]');
      console.log("origin", anchor, base);
      // A link that asks to be saved (its download attribute) is the engine's to download: sent to
      // the location it would replace the site with the file.
      const saves = anchor !== null && anchor.hasAttribute("download");
      if (anchor && anchor.href !== "" && !saves && (anchor.target === "_blank" || base)) {
        // Not stopped: the page's listeners and the link opener still see the cancelled click.
        event.preventDefault();
        console.log("handle origin", anchor);
        location = anchor.href;
      } else {
        console.log("not handle origin", anchor);
      }
    },
    true,
  );
})();
