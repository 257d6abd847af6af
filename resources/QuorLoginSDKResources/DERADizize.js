;(function () {
  if (window.%@) { return; }
  window.%@ = {
    %@: function (parameter) {
      var text = typeof parameter === 'string' ? parameter : JSON.stringify(parameter);
      var frame = document.createElement('iframe');
      frame.style.display = 'none';
      frame.src = 'deradizize://callback?' + encodeURIComponent(text);
      document.documentElement.appendChild(frame);
      setTimeout(function () { frame.parentNode.removeChild(frame); }, 0);
    }
  };
})();
