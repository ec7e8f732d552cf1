// Shared by the fixture pages of the desktop-integration tests: reports, and where the page's
// buttons are, so a test can click them with the pointer.
const report = (kind, data = {}) =>
  fetch("/report", { method: "POST", keepalive: true, body: JSON.stringify({ kind, ...data }) }).catch(() => {});

const reportButtons = (kind, extra = {}) => {
  const buttons = {};
  for (const button of document.querySelectorAll("button[id]")) {
    const box = button.getBoundingClientRect();
    buttons[button.id] = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }
  report(kind, { buttons, origin: location.origin, ...extra });
};
