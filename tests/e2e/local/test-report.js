// Local test pages report to the fixture site, which the page names in its query: ?site=<origin>.
window.report = (kind, data = {}) => {
  const site = new URLSearchParams(location.search).get("site");
  return fetch(site + "/report", { method: "POST", body: JSON.stringify({ kind, ...data }) });
};
