// The browser's side of a page's login forms. It runs in a world of its own,
// apart from the page's scripts: they cannot see this code, its channel to the
// browser or what it receives. It runs in the top frame and reaches into the
// frames of the same origin; other frames are never read or filled.
(function () {
    'use strict';
    if (window.tarnelLoginForms || !/^https?:$/.test(location.protocol))
        return;
    window.tarnelLoginForms = true;

    const origin = location.origin;
    let browser = null;
    const waiting = [];     // what was to be said before the channel was open
    let asked = false;      // whether the browser was told of a login form
    let typedInto = null;   // the password field last typed into, not yet reported
    const watched = new WeakSet();
    const ourValues = new WeakMap();

    // The channel opens when there is something to say: most pages hold no
    // login form and never need it.
    function tell(call) {
        if (browser) {
            call(browser);
            return;
        }
        waiting.push(call);
        if (waiting.length === 1)
            openChannel();
    }

    // Whether the user can see `element`: laid out, on the page, not hidden,
    // not transparent, in a frame that is itself shown.
    function displayed(element) {
        const view = element.ownerDocument.defaultView;
        const box = element.getBoundingClientRect();
        if (box.width < 4 || box.height < 4)
            return false;
        if (box.right + view.scrollX <= 0 || box.bottom + view.scrollY <= 0)
            return false;
        for (let node = element; node && node.nodeType === Node.ELEMENT_NODE; node = node.parentElement) {
            const style = view.getComputedStyle(node);
            if (style.display === 'none' || style.visibility !== 'visible' || parseFloat(style.opacity) < 0.1)
                return false;
        }
        const frame = view.frameElement;
        return !frame || displayed(frame);
    }

    function fillable(input) {
        return !input.disabled && !input.readOnly && displayed(input);
    }

    // The top document and those of the frames of the same origin, however deep.
    function documents() {
        const found = [];
        const visit = (doc) => {
            found.push(doc);
            for (const frame of doc.querySelectorAll('iframe, frame')) {
                let inner = null;
                try {
                    inner = frame.contentDocument;
                } catch (error) {
                    inner = null;
                }
                if (inner && inner.defaultView && inner.defaultView.location.origin === origin)
                    visit(inner);
            }
        };
        visit(document);
        return found;
    }

    function passwordFields(scope) {
        return Array.from(scope.querySelectorAll('input')).filter((input) => input.type === 'password');
    }

    // The field for the user name: one marked as such, else the last text
    // field before the password in its form.
    function usernameField(password) {
        const scope = password.form || password.ownerDocument;
        const inputs = Array.from(scope.querySelectorAll('input'));
        const marked = inputs.find((input) => (input.autocomplete || '').split(/\s+/).includes('username'));
        if (marked)
            return marked;
        let candidate = null;
        for (const input of inputs) {
            if (input === password)
                break;
            if (['text', 'email', 'tel'].includes(input.type))
                candidate = input;
        }
        return candidate;
    }

    // A login form holds one password field; forms with more change or
    // choose a password.
    function loginPasswords() {
        const found = [];
        for (const doc of documents()) {
            for (const password of passwordFields(doc)) {
                const scope = password.form || doc;
                if (passwordFields(scope).length === 1 && fillable(password))
                    found.push(password);
            }
        }
        return found;
    }

    function report(scope) {
        const passwords = passwordFields(scope).filter((input) => input.value !== '');
        if (!passwords.length)
            return;
        const password = passwords[passwords.length - 1];
        if (ourValues.get(password) === password.value)
            return;
        const username = usernameField(password);
        const name = username ? username.value : '';
        const value = password.value;
        typedInto = null;
        tell((channel) => channel.submitted(origin, name, value));
    }

    function setValue(input, value) {
        input.value = value;
        input.dispatchEvent(new Event('input', {bubbles: true}));
        input.dispatchEvent(new Event('change', {bubbles: true}));
        ourValues.set(input, value);
    }

    function fill(username, password, chosen) {
        for (const field of loginPasswords()) {
            if (!chosen && field.value !== '' && ourValues.get(field) !== field.value)
                continue;
            const nameField = usernameField(field);
            if (nameField && fillable(nameField))
                setValue(nameField, username);
            setValue(field, password);
        }
    }

    function watch(doc) {
        if (watched.has(doc))
            return;
        watched.add(doc);
        doc.addEventListener('submit', (event) => {
            if (event.isTrusted)
                report(event.target);
        }, true);
        doc.addEventListener('input', (event) => {
            if (event.isTrusted && event.target.type === 'password')
                typedInto = event.target;
        }, true);
        doc.addEventListener('focusin', check, true);
    }

    function check() {
        const docs = documents();
        docs.forEach(watch);
        if (!asked && loginPasswords().length) {
            asked = true;
            tell((channel) => channel.form_found(origin));
        }
    }

    // A page that logs in from its own script leaves without a submission.
    window.addEventListener('pagehide', () => {
        if (typedInto && typedInto.isConnected)
            report(typedInto.form || typedInto.ownerDocument);
    }, true);

    let pending = 0;
    new MutationObserver(() => {
        if (!pending)
            pending = setTimeout(() => { pending = 0; check(); }, 300);
    }).observe(document.documentElement, {childList: true, subtree: true});
    window.addEventListener('load', check);
    document.addEventListener('load', check, true);  // frames that load later
    check();

    function openChannel() {
        // The channel's client says "idle" whenever it has nothing to do, and
        // an idle client keeps the browser polling it for property changes
        // twenty times a second. The browser object has no properties: that
        // word is never passed on.
        const transport = {
            send(message) {
                if (JSON.parse(message).type !== QWebChannelMessageTypes.idle)
                    qt.webChannelTransport.send(message);
            },
        };
        qt.webChannelTransport.onmessage = (message) => transport.onmessage(message);

        new QWebChannel(transport, (channel) => {
            browser = channel.objects.logins;
            browser.fill.connect((forOrigin, username, password, chosen) => {
                if (forOrigin === origin)
                    fill(username, password, chosen);
            });
            waiting.splice(0).forEach((call) => call(browser));
        });
    }
})();
