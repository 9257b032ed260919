// The browser's side of a page's login forms. It runs in a world of its own,
// apart from the page's scripts: they cannot see this code, its channel to the
// browser or what it receives. It runs in the top frame and reaches into the
// frames of the same origin; other frames are never read or filled.
// A saved login is asked for only when the user clicks or presses a key in a
// login form, and goes only into fields the user sees at that moment: until
// then the page's scripts find the fields as empty as the user left them.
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
    let actedIn = null;     // the login form the user last clicked or typed in
    const askedFor = new WeakSet();
    const watched = new WeakSet();
    const ourValues = new WeakMap();
    const reported = new WeakMap();  // the value each password field was last reported with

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

    // Whether the user sees `element` now: fillable, of a readable size and
    // opacity, inside the viewport, and what is drawn at its middle is the
    // element itself, not something covering it or a clip that hides it,
    // through every frame it sits in.
    function seenNow(element) {
        if (!fillable(element))
            return false;
        const box = element.getBoundingClientRect();
        if (box.width < 16 || box.height < 10)
            return false;
        let opacity = 1;
        for (let node = element; node && node.nodeType === Node.ELEMENT_NODE; node = node.parentElement)
            opacity *= parseFloat(node.ownerDocument.defaultView.getComputedStyle(node).opacity);
        if (opacity < 0.5)
            return false;
        let target = element;
        let x = box.left + box.width / 2;
        let y = box.top + box.height / 2;
        for (;;) {
            const view = target.ownerDocument.defaultView;
            if (x < 0 || y < 0 || x >= view.innerWidth || y >= view.innerHeight)
                return false;
            const hit = target.ownerDocument.elementFromPoint(x, y);
            if (hit !== target && !target.contains(hit))
                return false;
            const frame = view.frameElement;
            if (!frame)
                return true;
            const frameBox = frame.getBoundingClientRect();
            x += frameBox.left + frame.clientLeft;
            y += frameBox.top + frame.clientTop;
            target = frame;
        }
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
    // The password field of `scope` when it is a login form, or null.
    function soleLoginPassword(scope) {
        const passwords = passwordFields(scope);
        return passwords.length === 1 && fillable(passwords[0]) ? passwords[0] : null;
    }

    function loginPasswords() {
        const found = [];
        for (const doc of documents()) {
            for (const password of passwordFields(doc)) {
                if (soleLoginPassword(password.form || doc))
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
        if (ourValues.get(password) === password.value || reported.get(password) === password.value)
            return;
        reported.set(password, password.value);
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

    function typedByUser(field) {
        return field && field.value !== '' && ourValues.get(field) !== field.value;
    }

    // A chosen login goes into every login form the user sees; one the user
    // acted in gets the saved login only where the user has typed nothing.
    function fill(username, password, chosen) {
        for (const field of loginPasswords()) {
            const scope = field.form || field.ownerDocument;
            if (!chosen && scope !== actedIn)
                continue;
            const nameField = usernameField(field);
            if (!chosen && (typedByUser(field) || typedByUser(nameField)))
                continue;
            if (!seenNow(field))
                continue;
            if (nameField && seenNow(nameField))
                setValue(nameField, username);
            setValue(field, password);
        }
    }

    // The login form that `target` belongs to, if it is one.
    function loginScope(target) {
        if (!target || target.nodeType !== Node.ELEMENT_NODE)
            return null;
        const scope = target.form || target.closest('form')
            || (target.tagName === 'INPUT' ? target.ownerDocument : null);
        return scope && soleLoginPassword(scope) ? scope : null;
    }

    function userActed(event) {
        if (!event.isTrusted)
            return;
        const scope = loginScope(event.target);
        if (!scope)
            return;
        actedIn = scope;
        if (askedFor.has(scope))
            return;
        askedFor.add(scope);
        tell((channel) => channel.user_acted(origin));
    }

    function watch(doc) {
        if (watched.has(doc))
            return;
        watched.add(doc);
        doc.addEventListener('submit', (event) => {
            if (event.isTrusted)
                report(event.target);
        }, true);
        // A form sent by the page's own script (form.submit(), or its data
        // gathered for a request) has no submit event, but the browser
        // gathers its fields all the same.
        doc.addEventListener('formdata', (event) => {
            if (event.isTrusted)
                report(event.target);
        }, true);
        doc.addEventListener('input', (event) => {
            if (event.isTrusted && event.target.type === 'password')
                typedInto = event.target;
        }, true);
        doc.addEventListener('focusin', check, true);
        // A key released lands where the focus went: Tab into a form counts.
        for (const type of ['mousedown', 'keydown', 'keyup'])
            doc.addEventListener(type, userActed, true);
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
