// Pages tell the test what they saw by posting a small JSON report to the fixture site.
window.report = (kind, data = {}) =>
  fetch("/report", { method: "POST", body: JSON.stringify({ kind, ...data }) });
